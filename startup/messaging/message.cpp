/*
 * Turns chat messages into wire text and back. Dump puts one version character before the payload;
 * TryParse strips it through ParseAs and reports a bad text by returning false, leaving the
 * caller's pointer as it was. ParseWireText picks the kind by the type byte and tells an unknown
 * type from a malformed text. Channels are mapped to API targets here too, and local lines get
 * senders shared within a world.
 */
#include "startup/messaging/message.h"

#include <charconv>
#include <stdexcept>

#include "engine/world.h"

namespace Messaging {

namespace {

namespace Api = Zuqg::Protocol::Api;

// The payload after the format version; none when the text is empty or has another version.
std::optional<std::string_view> Payload(std::string_view text) {
  // Emptiness is tested first since front() on an empty view is undefined. A text of the version
  // character alone passes with an empty payload, which texts and stamps accept and numbers
  // refuse.
  if (text.empty() || text.front() != Message::kFormatVersion) return std::nullopt;
  return text.substr(1);
}

// A whole signed decimal number of type T, and nothing else.
template <class T>
std::optional<T> ParseInteger(std::string_view digits) {
  T value{};
  const char* end = digits.data() + digits.size();
  auto [last, error] = std::from_chars(digits.data(), end, value);
  // from_chars stops at the first character it cannot use, so last has to reach the end: "12a" is
  // refused. "2147483648" fails as a 32-bit number through the range error.
  if (digits.empty() || error != std::errc{} || last != end) return std::nullopt;
  return value;
}

std::string WithVersion(std::string_view payload) {
  std::string text(1, Message::kFormatVersion);
  text += payload;
  return text;
}

// The shared senders of one world, made on first use.
struct SharedSenders {
  std::shared_ptr<const Message::SenderInfo> error;
  std::shared_ptr<const Message::SenderInfo> system;
};

std::shared_ptr<const Message::SenderInfo> MakeShared(Zuq::Engine::World& world,
                                                      Message::SenderInfo::SenderType type,
                                                      std::string name) {
  auto sender = std::make_shared<Message::SenderInfo>();
  sender->Type = type;
  sender->Name = std::move(name);
  // Stamped when the sender is first made; later calls get the same object and so the same time.
  sender->ClientTime = world.Clock().UtcNowTicks();
  return sender;
}

// make refuses a payload by returning null; the makers for texts and stamps take any payload.
template <class K, class Make>
bool ParseAs(std::string_view text, std::shared_ptr<const K>& message, Make make) {
  auto payload = Payload(text);
  if (!payload) return false;
  auto made = make(*payload);
  if (!made) return false;
  message = std::move(made);
  return true;
}

}  // namespace

std::shared_ptr<const Message::SenderInfo> Message::SenderInfo::Error(Zuq::Engine::World& world) {
  // Kept per world, so a second world makes its own sender, stamped by its own clock.
  auto& shared = world.Statics<SharedSenders>();
  if (!shared.error) shared.error = MakeShared(world, SenderType::Error, "Error");
  return shared.error;
}

std::shared_ptr<const Message::SenderInfo> Message::SenderInfo::System(Zuq::Engine::World& world) {
  auto& shared = world.Statics<SharedSenders>();
  if (!shared.system) shared.system = MakeShared(world, SenderType::System, "System");
  return shared.system;
}

std::shared_ptr<const Message::SenderInfo> Message::SenderInfo::Error() {
  return Error(Zuq::Engine::World::Current());
}

std::shared_ptr<const Message::SenderInfo> Message::SenderInfo::System() {
  return System(Zuq::Engine::World::Current());
}

bool Message::TryConvert(ChannelType channel, Api::ChatTargetType& target) {
  switch (channel) {
    case ChannelType::Around:
      target = Api::ChatTargetType::local;
      return true;
    case ChannelType::Party:
      target = Api::ChatTargetType::party;
      return true;
    case ChannelType::Direct:
      target = Api::ChatTargetType::direct;
      return true;
    // Three channels share one target, so the way back loses the difference: Event goes out as
    // system and returns as System.
    case ChannelType::Event:
    case ChannelType::System:
    case ChannelType::Notification:
      target = Api::ChatTargetType::system;
      return true;
    case ChannelType::Group:
      break;
  }
  // Group has no target. The output is set all the same, so callers have to go by the result.
  target = Api::ChatTargetType::system;
  return false;
}

bool Message::TryConvert(std::int32_t target, ChannelType& channel) {
  // Takes a plain number because one from outside may match no target; channel then stays
  // untouched.
  switch (target) {
    case static_cast<std::int32_t>(Api::ChatTargetType::system):
      channel = ChannelType::System;
      return true;
    case static_cast<std::int32_t>(Api::ChatTargetType::local):
      channel = ChannelType::Around;
      return true;
    case static_cast<std::int32_t>(Api::ChatTargetType::party):
      channel = ChannelType::Party;
      return true;
    case static_cast<std::int32_t>(Api::ChatTargetType::direct):
      channel = ChannelType::Direct;
      return true;
    default:
      return false;
  }
}

std::string TextMessage::Dump() const {
  // No escaping is needed: parsing removes the first character alone, so the text may itself begin
  // with the version character.
  return WithVersion(text_);
}

bool TextMessage::TryParse(std::string_view text, std::shared_ptr<const TextMessage>& message) {
  return ParseAs(text, message, [](std::string_view payload) {
    return std::make_shared<const TextMessage>(std::string(payload));
  });
}

FixedPhraseMessage::FixedPhraseMessage(const Zuq::Engine::LocalizedString& phrase) {
  const std::string& entry = phrase.EntryReference();
  // ParseInteger would take a minus sign, so the characters are checked first: "-5" is refused
  // here, though TryParse reads it from wire text. Digits beyond the 64-bit range pass this check
  // and fail in the parse.
  const bool digitsOnly =
      !entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos;
  auto id = digitsOnly ? ParseInteger<std::int64_t>(entry) : std::nullopt;
  if (!id) {
    throw std::invalid_argument("a fixed phrase names its table entry by numeric id, not \"" +
                                entry + "\"");
  }
  phraseId_ = *id;
}

std::string FixedPhraseMessage::Dump() const {
  return WithVersion(std::to_string(phraseId_));
}

bool FixedPhraseMessage::TryParse(std::string_view text,
                                  std::shared_ptr<const FixedPhraseMessage>& message) {
  return ParseAs(text, message,
                 [](std::string_view payload) -> std::shared_ptr<const FixedPhraseMessage> {
                   auto id = ParseInteger<std::int64_t>(payload);
                   if (!id) return nullptr;
                   return std::make_shared<const FixedPhraseMessage>(*id);
                 });
}

std::string ChatStampMessage::Dump() const {
  return WithVersion(stampId_);
}

bool ChatStampMessage::TryParse(std::string_view text,
                                std::shared_ptr<const ChatStampMessage>& message) {
  return ParseAs(text, message, [](std::string_view payload) {
    return std::make_shared<const ChatStampMessage>(std::string(payload));
  });
}

std::string EmotionMessage::Dump() const {
  return WithVersion(std::to_string(static_cast<std::int32_t>(emotion_)));
}

bool EmotionMessage::TryParse(std::string_view text,
                              std::shared_ptr<const EmotionMessage>& message) {
  return ParseAs(
      text, message, [](std::string_view payload) -> std::shared_ptr<const EmotionMessage> {
        auto number = ParseInteger<std::int32_t>(payload);
        if (!number) return nullptr;
        // The enum's underlying type is fixed at 32 bits, so a number without an enumerator is
        // kept as it is; whether it can be played is for IsKnownEmotion to answer.
        return std::make_shared<const EmotionMessage>(static_cast<Messaging::Emotion>(*number));
      });
}

std::string OverheadStampMessage::Dump() const {
  return WithVersion(stampId_);
}

bool OverheadStampMessage::TryParse(std::string_view text,
                                    std::shared_ptr<const OverheadStampMessage>& message) {
  return ParseAs(text, message, [](std::string_view payload) {
    return std::make_shared<const OverheadStampMessage>(std::string(payload));
  });
}

std::string LocalizedStringMessage::Dump() const {
  // ParseWireText has no case for this kind either, so it can neither be written nor read back.
  throw std::logic_error("a localized-string message is a local line and has no wire text");
}

std::shared_ptr<const Message> ParseWireText(std::uint8_t type, std::string_view text,
                                             bool& knownType) {
  knownType = true;
  // The argument is a null pointer passed for its type: it lets the lambda deduce K and then
  // receives the parsed message.
  auto parsed = [&]<class K>(std::shared_ptr<const K> message) -> std::shared_ptr<const Message> {
    if (!K::TryParse(text, message)) return nullptr;
    return message;
  };
  // There is no default: a byte without a case leaves the switch and is reported as unknown, while
  // null with knownType true means that the text was malformed.
  switch (static_cast<Api::ChatMessageType>(type)) {
    case Api::ChatMessageType::freeText:
      return parsed(std::shared_ptr<const TextMessage>());
    case Api::ChatMessageType::fixedText:
      return parsed(std::shared_ptr<const FixedPhraseMessage>());
    case Api::ChatMessageType::inTextStamp:
      return parsed(std::shared_ptr<const ChatStampMessage>());
    case Api::ChatMessageType::emotion:
      return parsed(std::shared_ptr<const EmotionMessage>());
    case Api::ChatMessageType::stamp:
      return parsed(std::shared_ptr<const OverheadStampMessage>());
  }
  knownType = false;
  return nullptr;
}

}  // namespace Messaging
