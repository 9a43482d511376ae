#pragma once

// Base of everything the world owns (scene objects and components), and the weak handle through
// which everyone else refers to them. A handle reads empty as soon as its object has been
// destroyed, even though the memory is freed only at the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Zuq::Engine {

namespace detail {
struct LifeToken {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object() : life_(std::make_shared<detail::LifeToken>()) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // False once the object has been destroyed.
  bool IsAlive() const { return life_->alive; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  template <class T>
  friend class Ref;
  friend class World;

  std::shared_ptr<detail::LifeToken> life_;
  std::string name_;
};

// A weak handle to an engine object: Get() answers nullptr once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->life_;
  }
  Ref(T& object) : Ref(&object) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : life_(other.life_), ptr_(other.ptr_) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Whether the handle was made from an object at all (alive or not), unlike a null handle.
  bool Names() const { return ptr_ != nullptr; }
  // Two handles are equal when they were made from the same object, alive or not.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(ptr_) == static_cast<const void*>(other.ptr_);
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  template <class U>
  friend class Ref;

  std::shared_ptr<const detail::LifeToken> life_;
  T* ptr_ = nullptr;
};

// The readable name of a type ("Zuq::Engine::SceneObject"), for log lines.
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
  return TypeName(typeid(T));
}

}  // namespace Zuq::Engine
