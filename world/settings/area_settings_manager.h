#pragma once

// The settings of a field area: a manager in the main scene owns the record parsed from the
// area's downloaded settings text, and a director in the area's model applies each record the
// manager raises.
//
// A manager kind derives from AreaSettingsManager<Kind, Record> (one current instance per kind,
// the newest) or AreaSettingsManager<Kind, Record, ManagerRegistry::Indexed> (instances by their
// `id`). On wake it subscribes to the TextAutoLoader named `textAutoLoaderId` (loaders wake
// first); every text delivered is parsed, and a valid one replaces the record and is raised, the
// same text again included. A text that is a parse failure (settings_record.h) is logged with the
// text and changes nothing.
//
// A director kind derives from AreaDirector<ManagerKind> and implements SettingsUpdateHandler.
// It finds its manager on wake (by its own `id` for an indexed one), subscribes before its first
// frame (on wake when SubscribesOnWake says so), so a record already there is applied at once,
// and unsubscribes when destroyed.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/world.h"
#include "foundation/core/exclusive_component.h"
#include "foundation/core/indexed_component.h"
#include "foundation/core/kind_name.h"
#include "foundation/settings/text_auto_loader.h"
#include "world/settings/settings_record.h"

namespace Scenes::Field {

enum class ManagerRegistry { Exclusive, Indexed };

// "JSON のパースに失敗しました。..." with the text that failed.
std::string SettingsParseFailureMessage(const std::string& text);
// The warning of a manager whose loader id names no loader.
std::string MissingTextAutoLoaderMessage(const std::string& managerName,
                                         const std::string& loaderId);

namespace detail {

template <class K, ManagerRegistry kRegistry>
class ManagerBase;

template <class K>
class ManagerBase<K, ManagerRegistry::Exclusive> : public Util::ExclusiveComponent<K> {
 public:
  static constexpr bool kIndexed = false;
  // Carried by some exclusive managers too; not a key.
  std::string id;
};

template <class K>
class ManagerBase<K, ManagerRegistry::Indexed> : public Util::IndexedComponent<K> {
 public:
  static constexpr bool kIndexed = true;
  // The key of the registry; set before wake.
  std::string id;
  std::string Id() const override { return id; }
};

}  // namespace detail

template <class K, class R, ManagerRegistry kRegistry = ManagerRegistry::Exclusive>
class AreaSettingsManager : public detail::ManagerBase<K, kRegistry> {
  using Base = detail::ManagerBase<K, kRegistry>;

 public:
  using Record = R;
  using RecordPtr = std::shared_ptr<const Record>;
  using Handler = std::function<void(const RecordPtr&)>;
  using Token = typename Zuq::Engine::Event<const RecordPtr&>::Token;

  std::string textAutoLoaderId;

  // The last record parsed successfully, or none.
  const RecordPtr& Settings() const { return settings_; }

  // Calls `handler` at once when a record is there, then with every later one, until `owner` (if
  // any) is destroyed or RemoveOnSettingsUpdate.
  Token AddOnSettingsUpdate(Zuq::Engine::Ref<Zuq::Engine::Object> owner, Handler handler) {
    if (settings_) handler(settings_);
    return onSettingsUpdate_.Add(std::move(owner), std::move(handler));
  }
  void RemoveOnSettingsUpdate(Token token) { onSettingsUpdate_.Remove(token); }

  // One delivered text: parsed, stored and raised, or logged and dropped.
  void SettingsTextHandler(const std::string& text) {
    RecordPtr record;
    if (!TryParseSettings<Record>(text, record)) {
      this->world().Log().Error(SettingsParseFailureMessage(text));
      return;
    }
    settings_ = std::move(record);
    RecordPtr raised = settings_;  // a listener may replace settings_ meanwhile
    onSettingsUpdate_.Raise(raised);
  }

 protected:
  void OnWake() override {
    Base::OnWake();
    Util::TextAutoLoader* loader = Util::TextAutoLoader::GetValue(textAutoLoaderId);
    if (!loader) {
      this->world().Log().Warning(
          MissingTextAutoLoaderMessage(Util::KindName<K>(), textAutoLoaderId));
      return;
    }
    textAutoLoader_ = loader;
    loaderToken_ =
        loader->AddOnUpdate(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                            [this](const std::string& text) { SettingsTextHandler(text); });
  }

  void OnDestroyed() override {
    if (auto* loader = textAutoLoader_.Get()) loader->RemoveOnUpdate(loaderToken_);
    textAutoLoader_ = nullptr;
    Base::OnDestroyed();
  }

 private:
  RecordPtr settings_;
  Zuq::Engine::Event<const RecordPtr&> onSettingsUpdate_;
  Zuq::Engine::Ref<Util::TextAutoLoader> textAutoLoader_;
  Util::TextAutoLoader::Token loaderToken_ = 0;
};

template <class M>
class AreaDirector : public Zuq::Engine::Component {
 public:
  using Manager = M;
  using Record = typename M::Record;
  using RecordPtr = typename M::RecordPtr;

  // The indexed manager's id this director follows; unused for exclusive managers.
  std::string id;

  // The manager found, or none.
  Manager* FollowedManager() const { return manager_.Get(); }

  // Applies a record the manager raised.
  virtual void SettingsUpdateHandler(const RecordPtr& record) = 0;

 protected:
  // Whether the director subscribes already on wake rather than before its first frame.
  virtual bool SubscribesOnWake() const { return false; }

  void OnWake() override {
    FindManager();
    if (SubscribesOnWake()) Subscribe();
  }
  void OnFirstFrame() override { Subscribe(); }
  void OnDestroyed() override {
    if (Manager* manager = manager_.Get(); manager && subscribed_) {
      manager->RemoveOnSettingsUpdate(token_);
    }
    subscribed_ = false;
  }

 private:
  void FindManager() {
    if constexpr (Manager::kIndexed) {
      manager_ = Manager::GetValue(id);
    } else {
      manager_ = Manager::Current();
    }
  }
  void Subscribe() {
    if (subscribed_) return;
    if (!manager_) FindManager();  // a manager that woke after this director
    Manager* manager = manager_.Get();
    if (!manager) {
      world().Log().Warning(Name() + ": " + Util::KindName<Manager>() + " が見つかりません。");
      return;
    }
    subscribed_ = true;
    token_ = manager->AddOnSettingsUpdate(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                          [this](const RecordPtr& r) { SettingsUpdateHandler(r); });
  }

  Zuq::Engine::Ref<Manager> manager_;
  typename Manager::Token token_ = 0;
  bool subscribed_ = false;
};

}  // namespace Scenes::Field
