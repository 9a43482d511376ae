/*
 * Carries chat lines both ways between scene code and the network client. Outgoing messages are
 * checked on the caller's stack, then travel in a routine that awaits the server's answer and
 * raises onSendingError unless the status is 0. Incoming pushes are parsed, attributed to a sender
 * and raised through onMessageReceived, where the manager's own listener plays emotes and overhead
 * stamps. Both directions depend on the client found in OnFirstFrame: before it a send ends in
 * onSendingError and no push arrives.
 */
#include "startup/messaging/message_manager.h"

#include <stdexcept>

#include "engine/world.h"
#include "foundation/input/action_control_blocker.h"

namespace Messaging {

namespace {

namespace Api = Zuqg::Protocol::Api;
using SenderType = Message::SenderInfo::SenderType;

// Null for a sender without a scene object, such as a group chat's own sender, and for an object
// without the chat component; callers test for it.
IChatCharacter* CharacterOf(const Message::SenderInfo& sender) {
  Zuq::Engine::SceneObject* object = sender.SceneObject.Get();
  return object ? object->GetComponent<IChatCharacter>() : nullptr;
}

}  // namespace

void MessageManager::OnWake() {
  SingletonComponent::OnWake();
  // An unregistered instance adds no listener here and takes no client in OnFirstFrame, so its
  // sends end in onSendingError.
  if (!IsRegistered()) return;
  // React is an ordinary listener of the event, so a local line handed to ReceiveMessage plays
  // emotes and stamps just as a push does.
  onMessageReceived.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                        [this](const ReceivedMessage& received) { React(received); });
}

void MessageManager::OnFirstFrame() {
  SingletonComponent::OnFirstFrame();
  if (!IsRegistered()) return;
  // Searched for once: a client created after this frame is not picked up, and client_ stays
  // empty.
  auto* client = world().FindFirstObjectOfType<ZuqgNetworkClient::NetworkClient>();
  if (!client) {
    world().Log().Warning("MessageManager: no network client in the scene; chat is not received");
    return;
  }
  client_ = client;
  // The lambdas capture the bare this, so the tokens are kept for OnDestroyed; a push after
  // destruction would otherwise call into a dead manager.
  chatToken_ = client->OnReceiveChatMessageWithType.Subscribe(
      [this](std::shared_ptr<const Api::ReceiveChatMessageWithTypeResponse> push) {
        if (push) OnChatPush(*push);
      });
  groupChatToken_ = client->OnGroupChatMessage.Subscribe(
      [this](std::shared_ptr<const Api::GroupChatMessageResponse> push) {
        if (push) OnGroupChatPush(*push);
      });
  notificationToken_ = client->OnStringNotification.Subscribe(
      [this](std::shared_ptr<const Api::StringNotificationResponse> push) {
        if (push) OnStringNotification(*push);
      });
}

void MessageManager::OnDestroyed() {
  if (auto* client = client_.Get()) {
    client->OnReceiveChatMessageWithType.Unsubscribe(chatToken_);
    client->OnGroupChatMessage.Unsubscribe(groupChatToken_);
    client->OnStringNotification.Unsubscribe(notificationToken_);
  }
  client_ = nullptr;
  SingletonComponent::OnDestroyed();
}

// ---- sending

void MessageManager::SendMessage(ChannelType channel, std::shared_ptr<const Message> message) {
  // Refused here because Send itself must accept Direct from the other overload and would pass on
  // 0 as the target.
  if (channel == ChannelType::Direct) {
    throw std::invalid_argument(
        "SendMessage(Direct, message) has no target: use SendMessage(targetUserId, message)");
  }
  Send(channel, 0, std::move(message));
}

void MessageManager::SendMessage(std::int64_t targetUserId,
                                 std::shared_ptr<const Message> message) {
  Send(ChannelType::Direct, targetUserId, std::move(message));
}

void MessageManager::Send(ChannelType channel, std::int64_t targetUserId,
                          std::shared_ptr<const Message> message) {
  // The checks run before the routine starts, so their exceptions reach the caller of SendMessage.
  // A null message throws even on Notification and Group, as this test comes before the switch.
  if (!message) throw std::invalid_argument("SendMessage without a message");
  switch (channel) {
    case ChannelType::Event:
    case ChannelType::System:
      throw std::invalid_argument("messages are not sent on the Event or System channel");
    case ChannelType::Around:
    case ChannelType::Party:
    case ChannelType::Direct:
      break;
    default:
      return;  // Notification, Group and anything else: nothing to send
  }
  // The wire text is written here, so a message that has none fails in the caller.
  message->Dump();
  StartRoutine(SendRoutine(channel, targetUserId, std::move(message)));
}

// The message is taken by value: the routine's frame must hold its own reference while it is
// suspended, after the caller has returned.
Zuq::Engine::Routine MessageManager::SendRoutine(ChannelType channel, std::int64_t targetUserId,
                                                 std::shared_ptr<const Message> message) {
  // Read once, so that an error report carries the same ticks as the request it belongs to.
  const std::int64_t clientTime = world().Clock().UtcNowTicks();
  std::optional<std::int16_t> status;
  if (auto* client = client_.Get()) {
    const Api::String240 text(message->Dump());
    const std::uint8_t type = message->Type();
    if (channel == ChannelType::Around) {
      auto future = client->LocalChatWithTypeAsFuture(clientTime, type, text);
      co_await future;
      status = future->ResultStatus();
    } else if (channel == ChannelType::Party) {
      auto future = client->PartyChatWithTypeAsFuture(clientTime, type, text);
      co_await future;
      status = future->ResultStatus();
    } else {
      auto future = client->DirectChatWithTypeAsFuture(clientTime, type, targetUserId, text);
      co_await future;
      status = future->ResultStatus();
    }
  } else {
    world().Log().Error("MessageManager: no network client to send with");
  }
  // Success is an answer with status 0 and nothing else. A status of 2300 is reported with that
  // number; a missing client or answer leaves status empty and is reported without one.
  if (status && *status == 0) co_return;
  onSendingError.Raise(SentMessage{channel, targetUserId, clientTime, message, status});
}

// ---- receiving

void MessageManager::ReceiveMessage(ChannelType channel,
                                    std::shared_ptr<const Message::SenderInfo> sender,
                                    std::shared_ptr<const Message> message) {
  ReceiveMessage(ReceivedMessage{channel, std::move(sender), std::move(message)});
}

void MessageManager::ReceiveMessage(const ReceivedMessage& received) {
  onMessageReceived.Raise(received);
}

void MessageManager::ReceiveSystemErrorMessage(std::string text) {
  ReceiveMessage(ChannelType::System, Message::SenderInfo::Error(world()),
                 std::make_shared<const TextMessage>(std::move(text)));
}

void MessageManager::OnChatPush(const Api::ReceiveChatMessageWithTypeResponse& push) {
  ChannelType channel{};
  if (!Message::TryConvert(push.Target, channel)) {
    world().Log().Warning("未知のチャンネルに届いたメッセージです");
    return;
  }
  Receive(push.MessageType, channel, push.From, push.ClientTime, push.Message.Str(), 0);
}

void MessageManager::OnGroupChatPush(const Api::GroupChatMessageResponse& push) {
  // The channel is fixed here, as no chat target converts to Group; the group-chat id goes along
  // to name a sender with id 0.
  Receive(push.MessageType, ChannelType::Group, push.From, push.ClientTime, push.Message.Str(),
          push.GroupChatId);
}

void MessageManager::OnStringNotification(const Api::StringNotificationResponse& push) {
  ChannelType channel{};
  if (push.MsgType == StringNotificationTypeChat) {
    channel = ChannelType::System;
  } else if (push.MsgType == StringNotificationTypeTicker) {
    channel = ChannelType::Notification;
  } else {
    return;
  }
  // The text is plain, not wire text, so it bypasses ParseWireText and keeps a leading "0". A
  // missing text becomes an empty line.
  ReceiveMessage(channel, Message::SenderInfo::System(world()),
                 std::make_shared<const TextMessage>(push.Msg.Str().value_or("")));
}

void MessageManager::Receive(std::uint8_t messageType, ChannelType channel, std::int64_t senderId,
                             std::int64_t clientTime, const std::optional<std::string>& wireText,
                             std::int64_t groupChatId) {
  bool knownType = false;
  auto message = ParseWireText(messageType, wireText.value_or(""), knownType);
  // ParseWireText returns none in both failure cases, so the flag must be tested first: type 9 is
  // an unknown type, while type 0 with "hello" is a known type whose text lacks the version digit.
  if (!knownType) {
    world().Log().Warning("未知のタイプのメッセージを受信しました: " + std::to_string(messageType));
    return;
  }
  if (!message) {
    world().Log().Warning("受信したメッセージが不正です");
    return;
  }
  auto sender = ResolveSender(channel, senderId, clientTime, groupChatId);
  if (!sender) return;
  ReceiveMessage(channel, std::move(sender), std::move(message));
}

std::shared_ptr<const Message::SenderInfo> MessageManager::ResolveSender(ChannelType channel,
                                                                         std::int64_t senderId,
                                                                         std::int64_t clientTime,
                                                                         std::int64_t groupChatId) {
  auto sender = std::make_shared<Message::SenderInfo>();
  sender->UserId = senderId;
  sender->ClientTime = clientTime;
  // Id 0 stands for no user and is accepted only on Group, where the resolver names the sender
  // from the group-chat id. Without a resolver the name stays empty and the line is dropped.
  if (senderId == 0) {
    std::optional<std::string> name;
    if (channel == ChannelType::Group) {
      if (resolver_) name = resolver_(groupChatId);
      if (!name) {
        world().Log().Warning("グループチャットID " + std::to_string(groupChatId) +
                              " の送信者名が解決できません");
        return nullptr;
      }
    } else {
      world().Log().Warning("UID 0 のキャラクターは存在しません");
      return nullptr;
    }
    sender->Type = SenderType::Administrator;
    sender->Name = std::move(*name);
    return sender;
  }

  auto* client = client_.Get();
  auto* attachment = client ? client->GetNetworkAttachment(senderId) : nullptr;
  Zuq::Engine::SceneObject* object = attachment ? attachment->GetSceneObject() : nullptr;
  if (!object) {
    world().Log().Warning("UID " + std::to_string(senderId) + " のキャラクターは存在しません");
    return nullptr;
  }
  auto* character = object->GetComponent<IChatCharacter>();
  std::optional<std::string> name = character ? character->DisplayName() : std::nullopt;
  // An object without the chat component has no name either, so past this return character is not
  // null and IsAdministrator can be called on it.
  if (!name || name->empty()) {
    world().Log().Warning("UID " + std::to_string(senderId) +
                          " のキャラクターの表示名が取得できませんでした");
    return nullptr;
  }
  sender->Name = std::move(*name);
  sender->SceneObject = object;
  // Tested before the administrator bit, so an administrator's own line is Self too; React relies
  // on that to recognise the own echo.
  if (senderId == client->UserId()) {
    sender->Type = SenderType::Self;
  } else if (character->IsAdministrator()) {
    sender->Type = SenderType::Administrator;
  } else {
    sender->Type = SenderType::PlayerCharacter;
  }
  return sender;
}

void MessageManager::React(const ReceivedMessage& received) {
  if (!received.Sender || !received.Message) return;
  if (auto* stamp = dynamic_cast<const OverheadStampMessage*>(received.Message.get())) {
    if (auto* character = CharacterOf(*received.Sender)) {
      character->ShowOverheadStamp(stamp->StampId());
    }
    return;
  }
  auto* emote = dynamic_cast<const EmotionMessage*>(received.Message.get());
  if (!emote) return;
  // Holds back just the own emote while controls are blocked. Emotes of others still play, and
  // overhead stamps have already been handled above.
  if (received.Sender->Type == SenderType::Self && Util::ActionControlBlocker::IsEnabled(world()))
    return;
  auto* character = CharacterOf(*received.Sender);
  if (!character) return;
  // The number comes from the wire and may be outside the known emotes, for example 77, so it is
  // checked before the character is asked to play it.
  if (!character->IsKnownEmotion(emote->Emotion())) {
    world().Log().Warning("未知のエモートは再生しません: " +
                          std::to_string(static_cast<std::int32_t>(emote->Emotion())));
    return;
  }
  character->StartEmoteAnimation(emote->Emotion());
}

}  // namespace Messaging
