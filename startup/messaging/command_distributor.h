#pragma once

// Typed slash commands to messages: "/e clap" an emote, "/s star" an overhead stamp, "/c star" a
// chat stamp, any text without the leading slash a free text, all on Around. Words and
// sub-commands compare exactly. Commands go straight to the message manager: the chat window's
// interval between sends does not apply to them.

#include <array>
#include <string_view>
#include <utility>

#include "engine/component.h"
#include "engine/object.h"
#include "startup/messaging/chat_character.h"

namespace Messaging {

class MessageManager;

class CommandDistributor : public Zuq::Engine::Component {
 public:
  // Sub-command word to emote: the first 21 emotes in order.
  static constexpr std::array<std::pair<std::string_view, Emotion>, 21> EmoteSubcommands{{
      {"wave", Emotion::Wave},
      {"bow", Emotion::Bow},
      {"surprised", Emotion::Surprised},
      {"swagger", Emotion::Swagger},
      {"liedown", Emotion::LieDown},
      {"twinelleft", Emotion::TwinelLeft},
      {"twinelright", Emotion::TwinelRight},
      {"tavro", Emotion::Tavro},
      {"quirn", Emotion::Quirn},
      {"dablosk", Emotion::Dablosk},
      {"hollin", Emotion::Hollin},
      {"pemmu", Emotion::Pemmu},
      {"vexlor", Emotion::Vexlor},
      {"thumbup", Emotion::ThumbUp},
      {"powerup", Emotion::PowerUp},
      {"halonsfer1", Emotion::HalonOneHand},
      {"halonsfer2", Emotion::HalonBothHands},
      {"numberone", Emotion::NumberOne},
      {"clap", Emotion::Clap},
      {"lumenblast", Emotion::Lumenblast},
      {"worship", Emotion::Worship},
  }};

  // Parses and sends one typed command. A text that starts with "/" and holds no blank is
  // refused silently; an unknown word or emote adds a local error line.
  void ProcessCommand(std::string_view commandText);

 protected:
  void OnFirstFrame() override;

 private:
  enum class Command { Emote, OverheadStamp, ChatStamp, Unknown };
  static constexpr std::array<std::pair<std::string_view, Command>, 6> kCommandWords{{
      {"e", Command::Emote},
      {"emote", Command::Emote},
      {"s", Command::OverheadStamp},
      {"stamp", Command::OverheadStamp},
      {"c", Command::ChatStamp},
      {"clip", Command::ChatStamp},
  }};

  MessageManager* Manager();

  Zuq::Engine::Ref<MessageManager> manager_;
};

}  // namespace Messaging
