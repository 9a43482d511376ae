/*
 * Splits typed text at its first blank into a command word and a parameter, looks the word up in a
 * table and hands the resulting message to the message manager. The manager is sought on the first
 * frame and again on use while the reference is empty, so it may appear later than this component.
 */
#include "startup/messaging/command_distributor.h"

#include <memory>
#include <string>

#include "engine/world.h"
#include "startup/messaging/message_manager.h"

namespace Messaging {

void CommandDistributor::OnFirstFrame() {
  manager_ = world().FindFirstObjectOfType<MessageManager>();
}

MessageManager* CommandDistributor::Manager() {
  if (!manager_) manager_ = world().FindFirstObjectOfType<MessageManager>();
  return manager_.Get();
}

void CommandDistributor::ProcessCommand(std::string_view commandText) {
  MessageManager* manager = Manager();
  if (!manager) {
    world().Log().Error("CommandDistributor: no message manager to send \"" +
                        std::string(commandText) + "\" with");
    return;
  }
  using Channel = Message::ChannelType;
  if (!commandText.starts_with('/')) {
    manager->SendMessage(Channel::Around,
                         std::make_shared<const TextMessage>(std::string(commandText)));
    return;
  }
  const std::size_t blank = commandText.find(' ');
  if (blank == std::string_view::npos) return;
  // In "/e clap" the blank is at 2, so the word is the one character from 1, "e", and the
  // parameter starts at 3. Later blanks belong to the parameter: "/s a b" gives "a b".
  const std::string_view word = commandText.substr(1, blank - 1);
  const std::string parameter(commandText.substr(blank + 1));

  Command command = Command::Unknown;
  for (const auto& [name, value] : kCommandWords) {
    if (name == word) command = value;
  }
  switch (command) {
    case Command::Emote:
      // Emote names are checked here; stamp ids below are passed on as typed.
      for (const auto& [name, emotion] : EmoteSubcommands) {
        if (name == parameter) {
          manager->SendMessage(Channel::Around, std::make_shared<const EmotionMessage>(emotion));
          return;
        }
      }
      manager->ReceiveSystemErrorMessage("未定義のサブコマンドです");
      return;
    case Command::OverheadStamp:
      manager->SendMessage(Channel::Around,
                           std::make_shared<const OverheadStampMessage>(parameter));
      return;
    case Command::ChatStamp:
      manager->SendMessage(Channel::Around, std::make_shared<const ChatStampMessage>(parameter));
      return;
    case Command::Unknown:
      manager->ReceiveSystemErrorMessage("未定義のコマンドです");
      return;
  }
}

}  // namespace Messaging
