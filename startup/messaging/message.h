#pragma once

// Chat messages as scene code sees them, and the chat wire text every client writes into the
// 240-unit message field of the chat requests: the format version "0", then the payload (the
// free text, a stamp id, or a phrase id or emote number in signed decimal). Who sent a received
// line, on which channel, and what became of a sent one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/localization/localized_string.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "protocol/api/chat.h"
#include "startup/messaging/chat_character.h"

namespace Zuq::Engine {
class World;
}

namespace Messaging {

class Message {
 public:
  // The one format version of the wire text.
  static constexpr char kFormatVersion = '0';

  enum class ChannelType : std::int32_t {
    Around = 0,
    Party = 1,
    Direct = 2,
    Event = 3,
    System = 4,
    Notification = 5,
    Group = 6,
  };

  // Who a line is from. Two shared senders, `Error` and `System`, are made per world on first use.
  struct SenderInfo {
    enum class SenderType : std::int32_t {
      PlayerCharacter = 0,
      Self = 1,
      Administrator = 2,
      System = 3,
      Error = 4,
    };

    SenderType Type = SenderType::PlayerCharacter;
    std::int64_t UserId = 0;      // 0 for lines no user sent
    std::string Name;             // as the chat log shows it
    std::int64_t ClientTime = 0;  // the sender's clock, in ticks since 0001-01-01 UTC
    Zuq::Engine::Ref<Zuq::Engine::SceneObject> SceneObject;  // the sender's character, or none

    static std::shared_ptr<const SenderInfo> Error(Zuq::Engine::World& world);
    static std::shared_ptr<const SenderInfo> System(Zuq::Engine::World& world);
    // Of the current world.
    static std::shared_ptr<const SenderInfo> Error();
    static std::shared_ptr<const SenderInfo> System();
  };

  virtual ~Message() = default;

  // The chat message type code of the kind.
  virtual std::uint8_t Type() const = 0;
  // The wire text.
  virtual std::string Dump() const = 0;

  // Channel to the protocol's chat target: false (and system) for Group and values outside the
  // enumeration.
  static bool TryConvert(ChannelType channel, Zuqg::Protocol::Api::ChatTargetType& target);
  // Chat target to channel: false for a target outside 0..3.
  static bool TryConvert(std::int32_t target, ChannelType& channel);

 protected:
  Message() = default;
};

class TextMessage final : public Message {
 public:
  explicit TextMessage(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  std::uint8_t Type() const override { return 0; }
  std::string Dump() const override;
  static bool TryParse(std::string_view text, std::shared_ptr<const TextMessage>& message);

 private:
  std::string text_;
};

class FixedPhraseMessage final : public Message {
 public:
  explicit FixedPhraseMessage(std::int64_t phraseId) : phraseId_(phraseId) {}
  // From an entry of the fixed-phrase table, which must be named by its numeric id: a reference
  // by key is a programming error (std::invalid_argument).
  explicit FixedPhraseMessage(const Zuq::Engine::LocalizedString& phrase);
  std::int64_t PhraseId() const { return phraseId_; }
  std::uint8_t Type() const override { return 1; }
  std::string Dump() const override;
  static bool TryParse(std::string_view text, std::shared_ptr<const FixedPhraseMessage>& message);

 private:
  std::int64_t phraseId_;
};

class ChatStampMessage final : public Message {
 public:
  explicit ChatStampMessage(std::string stampId) : stampId_(std::move(stampId)) {}
  const std::string& StampId() const { return stampId_; }
  std::uint8_t Type() const override { return 2; }
  std::string Dump() const override;
  static bool TryParse(std::string_view text, std::shared_ptr<const ChatStampMessage>& message);

 private:
  std::string stampId_;
};

class EmotionMessage final : public Message {
 public:
  explicit EmotionMessage(Messaging::Emotion emotion) : emotion_(emotion) {}
  Messaging::Emotion Emotion() const { return emotion_; }
  std::uint8_t Type() const override { return 3; }
  std::string Dump() const override;
  static bool TryParse(std::string_view text, std::shared_ptr<const EmotionMessage>& message);

 private:
  Messaging::Emotion emotion_;
};

class OverheadStampMessage final : public Message {
 public:
  explicit OverheadStampMessage(std::string stampId) : stampId_(std::move(stampId)) {}
  const std::string& StampId() const { return stampId_; }
  std::uint8_t Type() const override { return 4; }
  std::string Dump() const override;
  static bool TryParse(std::string_view text, std::shared_ptr<const OverheadStampMessage>& message);

 private:
  std::string stampId_;
};

// A line the client itself puts into the chat log (send errors, notices); never sent, so it has
// no wire text: Dump is a programming error (std::logic_error).
class LocalizedStringMessage final : public Message {
 public:
  explicit LocalizedStringMessage(Zuq::Engine::LocalizedString text) : text_(std::move(text)) {}
  const Zuq::Engine::LocalizedString& LocalizedString() const { return text_; }
  std::uint8_t Type() const override { return 255; }
  [[noreturn]] std::string Dump() const override;

 private:
  Zuq::Engine::LocalizedString text_;
};

// A line as the listeners of the message manager get it.
struct ReceivedMessage {
  Messaging::Message::ChannelType Channel = Messaging::Message::ChannelType::Around;
  std::shared_ptr<const Messaging::Message::SenderInfo> Sender;
  std::shared_ptr<const Messaging::Message> Message;
};

// A send that the server refused or did not answer.
struct SentMessage {
  Messaging::Message::ChannelType Channel = Messaging::Message::ChannelType::Around;
  std::int64_t TargetUserId = 0;  // 0 unless the channel is Direct
  std::int64_t ClientTime = 0;    // the ticks stamped on the request
  std::shared_ptr<const Messaging::Message> Message;
  std::optional<std::int16_t> ResultStatus;  // none when no response came
};

// The message of chat message type `type` read from `text`: none for a type that is not one of
// the five kinds (`knownType` false) or a text that does not parse.
std::shared_ptr<const Message> ParseWireText(std::uint8_t type, std::string_view text,
                                             bool& knownType);

}  // namespace Messaging
