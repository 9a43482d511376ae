#include "client/network_view_set.h"

#include <algorithm>
#include <utility>

namespace ZuqgNetworkClient {

namespace {

// As many views as one frame can hold: enough for a whole room to leave and another to arrive.
constexpr std::size_t kMostUsers = 255;

}  // namespace

// Room for a frame's users and as many newcomers, at most half full.
NetworkViewSet::Index::Index() : slots_(4 * kMostUsers + 4), mask_(slots_.size() - 1) {
  static_assert(((4 * kMostUsers + 4) & (4 * kMostUsers + 3)) == 0, "a power of two");
}

std::size_t NetworkViewSet::Index::Home(std::int64_t userId) const {
  // Fibonacci hashing: the high bits of the product spread neighbouring ids apart.
  const std::uint64_t h = static_cast<std::uint64_t>(userId) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & mask_;
}

NetworkViewInternal* NetworkViewSet::Index::Find(std::int64_t userId) const {
  for (std::size_t i = Home(userId);; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.view == nullptr) return nullptr;
    if (slot.userId == userId) return slot.view;
  }
}

void NetworkViewSet::Index::Insert(std::int64_t userId, NetworkViewInternal* view) {
  if (2 * (size_ + 1) > slots_.size()) Grow();
  std::size_t i = Home(userId);
  while (slots_[i].view != nullptr && slots_[i].userId != userId) i = (i + 1) & mask_;
  if (slots_[i].view == nullptr) ++size_;
  slots_[i] = Slot{userId, view};
}

void NetworkViewSet::Index::Erase(std::int64_t userId) {
  std::size_t i = Home(userId);
  while (slots_[i].userId != userId || slots_[i].view == nullptr) {
    if (slots_[i].view == nullptr) return;
    i = (i + 1) & mask_;
  }
  // Shift back every later entry of the run that may move into the hole, so that no lookup
  // meets a free slot before its entry.
  for (std::size_t j = (i + 1) & mask_; slots_[j].view != nullptr; j = (j + 1) & mask_) {
    const std::size_t home = Home(slots_[j].userId);
    const bool homeBetween = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (homeBetween) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --size_;
}

void NetworkViewSet::Index::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  size_ = 0;
}

void NetworkViewSet::Index::Grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  size_ = 0;
  for (const Slot& slot : old) {
    if (slot.view != nullptr) Insert(slot.userId, slot.view);
  }
}

NetworkViewSet::NetworkViewSet(NetworkClientCommon* owner) : owner_(owner) {
  made_.reserve(2 * kMostUsers);
  views_.reserve(2 * kMostUsers);
  leaving_.reserve(2 * kMostUsers);
}

void NetworkViewSet::Apply(std::span<const FrameUser> users,
                           const std::function<void(NetworkView&)>& onCreated) {
  DeactivateLeaving();  // what a throwing callback of an earlier frame left undone
  const std::uint64_t stamp = ++stamp_;
  for (const FrameUser& user : users) {
    if (NetworkViewInternal* view = Find(user.Uid)) {
      view->Stamp(stamp);
      view->Update(user);
      continue;
    }
    NetworkViewInternal& made = Make(user);
    made.Stamp(stamp);
    if (onCreated) onCreated(made);
  }
  // One pass keeps the stamped views in order and takes out the others, in order too.
  auto kept = views_.begin();
  for (NetworkViewInternal* view : views_) {
    if (view->Stamp() == stamp) {
      *kept++ = view;
    } else {
      index_.Erase(view->UserId());
      leaving_.push_back(view);
    }
  }
  views_.erase(kept, views_.end());
  DeactivateLeaving();
}

void NetworkViewSet::DeactivateAll() {
  leaving_.insert(leaving_.end(), views_.begin(), views_.end());
  views_.clear();
  index_.Clear();
  DeactivateLeaving();
}

NetworkViewInternal& NetworkViewSet::Make(const FrameUser& user) {
  made_.push_back(std::make_unique<NetworkViewInternal>(owner_, user));
  NetworkViewInternal* view = made_.back().get();
  const auto at = std::lower_bound(
      views_.begin(), views_.end(), user.Uid,
      [](const NetworkViewInternal* v, std::int64_t uid) { return v->UserId() < uid; });
  views_.insert(at, view);
  index_.Insert(user.Uid, view);
  return *view;
}

void NetworkViewSet::DeactivateLeaving() {
  // Each view is taken from the list before its callbacks run, so one that throws is not run
  // again; the rest wait for the next call.
  while (leavingNext_ < leaving_.size()) {
    NetworkViewInternal* view = leaving_[leavingNext_++];
    struct FreeAfter {
      NetworkViewSet* set;
      NetworkViewInternal* view;
      ~FreeAfter() { set->Free(view); }
    } freeAfter{this, view};
    view->Deactivate();
  }
  leaving_.clear();
  leavingNext_ = 0;
}

void NetworkViewSet::Free(NetworkViewInternal* view) {
  const auto at = std::find_if(made_.begin(), made_.end(),
                               [view](const auto& made) { return made.get() == view; });
  if (at == made_.end()) return;
  std::swap(*at, made_.back());
  made_.pop_back();
}

}  // namespace ZuqgNetworkClient
