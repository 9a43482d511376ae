#pragma once

// Where an account token reaches the start-up flow from outside: a deep link (the link that
// launched the app, or one that arrives while it runs) or a web-view page. The latest one is
// kept as the hook parameter and handed on through onUrlSchemeHooked once the flow is ready:
// the component starts disabled and is ready at its first frame, when the start-up director
// enables it; a parameter that waited is delivered then, once, and later ones at once.
//
// The value is the encoded token: it is never logged. Main thread only.

#include <optional>
#include <string>

#include "engine/event.h"
#include "foundation/core/singleton_component.h"

class HookUrlScheme : public Util::SingletonComponent<HookUrlScheme> {
 public:
  enum class SenderType : std::int32_t { DeepLink = 0, WebView = 1 };

  struct HookParameter {
    HookParameter(HookUrlScheme::SenderType senderType, std::string value)
        : SenderType(senderType), Value(std::move(value)) {}
    HookUrlScheme::SenderType SenderType;
    std::string Value;
  };

  using DeepLinkActivateEvent = Zuq::Engine::Event<const HookParameter&>;
  DeepLinkActivateEvent onUrlSchemeHooked;

  // The pending or last parameter.
  const std::optional<HookParameter>& Parameter() const { return parameterInternal_; }
  void Hook(SenderType senderType, std::string value);
  // Forgets the parameter, so a reloaded start-up scene does not reuse an old token.
  void Reset() { parameterInternal_.reset(); }
  bool IsReady() const { return isReady_; }

  // The value of a deep link: the text after its first "://", percent-decoded once; none for a
  // link without "://".
  static std::optional<std::string> DeepLinkValue(std::string_view url);

 protected:
  void OnWake() override;
  void OnFirstFrame() override;

 private:
  void SetParameter(HookParameter parameter);
  void OnDeepLink(const std::string& url);

  std::optional<HookParameter> parameterInternal_;
  bool isReady_ = false;
};
