/*
 * Decides once, on waking, whether the subject belongs here, then applies the action. The group
 * flags are expanded first, the running platform picks one flag, and developmentBuildOnly can only
 * narrow that result. The two destroy actions leave a kept subject alone, while Disable writes the
 * state both ways and so also switches a kept subject on.
 */
#include "foundation/settings/specific_target_only.h"

#include <stdexcept>

#include "engine/application.h"
#include "engine/localization/smart_format.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"

namespace Util {

using Zuq::Engine::Application;
using Zuq::Engine::Component;
using Zuq::Engine::Object;
using Zuq::Engine::RuntimePlatform;
using Zuq::Engine::SceneObject;

void SpecificTargetOnly::OnWake() {
  // The widest group goes first because the next two lines read what it sets. Flags are only
  // raised here, never cleared.
  if (allPlatforms) standalone = smartphone = true;
  if (standalone) standaloneWindows64 = standaloneOsx = true;
  if (smartphone) ios = android = true;

  Object* subject = target.Get();
  if (!subject) subject = &sceneObject();

  const Application& application = Application::Of(world());
  bool platformKept = false;
  switch (application.platform) {
    case RuntimePlatform::StandaloneWindows64:
      platformKept = standaloneWindows64;
      break;
    case RuntimePlatform::StandaloneOsx:
      platformKept = standaloneOsx;
      break;
    case RuntimePlatform::Android:
      platformKept = android;
      break;
    case RuntimePlatform::Ios:
      platformKept = ios;
      break;
  }
  // For a development-only subject in a release build: true && !(true && !false) gives false, so
  // it is not kept.
  bool kept = platformKept && !(developmentBuildOnly && !application.isDevelopmentBuild);

  switch (action) {
    case Action::DestroyImmediate:
      // The subject may be this component's own object, so nothing of this component is touched
      // after the call.
      if (!kept) world().DestroyImmediate(*subject);
      return;
    case Action::Destroy:
      if (!kept) world().Destroy(*subject);
      return;
    case Action::Disable:
      if (auto* object = dynamic_cast<SceneObject*>(subject)) {
        object->SetActive(kept);
      } else if (auto* component = dynamic_cast<Component*>(subject)) {
        component->SetEnabled(kept);
      } else {
        const Zuq::Engine::FormatArgument arguments[] = {KindName(typeid(*this)),
                                                         KindName(typeid(*subject))};
        // Thrown even for a kept subject, since the type is checked whatever `kept` says.
        throw std::logic_error(Zuq::Engine::SmartFormat(
            "{0} は {1} に対応していませんが、追加対応は容易です", arguments));
      }
      return;
  }
  // Reached only when `action` holds a number outside the enumerators.
  throw std::out_of_range("SpecificTargetOnly: no action " +
                          std::to_string(static_cast<int>(action)));
}

}  // namespace Util
