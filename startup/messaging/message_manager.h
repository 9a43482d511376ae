#pragma once

// The one hub of chat lines, stamps, emotes and the server's text notices. Scene code hands it a
// message and a channel: it writes the wire text, sends it with the matching chat request of the
// network client and reports a refusal or a missing answer (onSendingError). The other way it
// takes the client's chat, group-chat and string-notification pushes, parses the wire text,
// works out who sent it and raises onMessageReceived; emotes and overhead stamps so received are
// also played on the sender's character (IChatCharacter). The own line is never added on
// sending: it comes back as the server's push with the own user id. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/network_client.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/core/singleton_component.h"
#include "startup/messaging/message.h"

namespace Messaging {

class MessageManager : public Util::SingletonComponent<MessageManager> {
 public:
  using ChannelType = Message::ChannelType;
  using MessageReceiveEvent = Zuq::Engine::Event<const ReceivedMessage&>;
  using SendingErrorEvent = Zuq::Engine::Event<const SentMessage&>;
  // The sender name of a group chat's own lines (sender id 0), or none.
  using GroupChatSenderNameResolver = std::function<std::optional<std::string>(std::int64_t)>;

  static constexpr std::int16_t StringNotificationTypeChat = 0;
  static constexpr std::int16_t StringNotificationTypeTicker = 1;

  MessageReceiveEvent onMessageReceived;
  SendingErrorEvent onSendingError;

  // Starts the send of one message and returns at once. Event and System are programming errors,
  // and so is Direct, which needs the form with a target (std::invalid_argument, nothing sent);
  // Notification and Group send nothing and report nothing.
  void SendMessage(ChannelType channel, std::shared_ptr<const Message> message);
  // On Direct to that user.
  void SendMessage(std::int64_t targetUserId, std::shared_ptr<const Message> message);

  // Raise onMessageReceived with a local line.
  void ReceiveMessage(ChannelType channel, std::shared_ptr<const Message::SenderInfo> sender,
                      std::shared_ptr<const Message> message);
  void ReceiveMessage(const ReceivedMessage& received);
  // A System line from the shared Error sender.
  void ReceiveSystemErrorMessage(std::string text);

  const GroupChatSenderNameResolver& ResolveGroupChatSenderName() const { return resolver_; }
  void SetResolveGroupChatSenderName(GroupChatSenderNameResolver resolver) {
    resolver_ = std::move(resolver);
  }

  // The network client found at the first frame, or none.
  ZuqgNetworkClient::NetworkClient* Client() const { return client_.Get(); }

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void Send(ChannelType channel, std::int64_t targetUserId, std::shared_ptr<const Message> message);
  Zuq::Engine::Routine SendRoutine(ChannelType channel, std::int64_t targetUserId,
                                   std::shared_ptr<const Message> message);

  void OnChatPush(const Zuqg::Protocol::Api::ReceiveChatMessageWithTypeResponse& push);
  void OnGroupChatPush(const Zuqg::Protocol::Api::GroupChatMessageResponse& push);
  void OnStringNotification(const Zuqg::Protocol::Api::StringNotificationResponse& push);
  // The steps every chat push shares; the group-chat id only for Group.
  void Receive(std::uint8_t messageType, ChannelType channel, std::int64_t senderId,
               std::int64_t clientTime, const std::optional<std::string>& wireText,
               std::int64_t groupChatId);
  std::shared_ptr<const Message::SenderInfo> ResolveSender(ChannelType channel,
                                                           std::int64_t senderId,
                                                           std::int64_t clientTime,
                                                           std::int64_t groupChatId);
  // Plays received emotes and overhead stamps on the sender's character.
  void React(const ReceivedMessage& received);

  GroupChatSenderNameResolver resolver_;
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> client_;
  std::uint64_t chatToken_ = 0;
  std::uint64_t groupChatToken_ = 0;
  std::uint64_t notificationToken_ = 0;
};

}  // namespace Messaging
