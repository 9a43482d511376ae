#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "client/network_player.h"
#include "protocol/multi/frame.h"

namespace ZuqgNetworkClient {

// The views of the nearby users, kept by the client on the main thread: exactly the users of the
// last frame with positions. A frame stamps the view of every user it holds; the views left
// unstamped are those of the users who left. Views are found by user id through a hash index and
// listed in user id order. A dropped view is deactivated and freed, never handed to another user:
// scene code may still hold its address (a map keyed by view, say), and must not find a
// stranger there. A user who comes back gets a new view. The set owns every view in use.
class NetworkViewSet {
 public:
  using Views = std::vector<NetworkViewInternal*>;
  using FrameUser = Zuqg::Protocol::Multi::FrameUser;

  explicit NetworkViewSet(NetworkClientCommon* owner);

  NetworkViewInternal* Find(std::int64_t userId) const { return index_.Find(userId); }
  // In user id order.
  const Views& InOrder() const { return views_; }

  // One frame's users, in frame order: the view of a known user is updated (its OnUpdate run),
  // a newcomer gets a view that `onCreated` is told of (its OnUpdate not run), then the views of
  // the users missing from the frame are taken out and deactivated, in user id order.
  void Apply(std::span<const FrameUser> users, const std::function<void(NetworkView&)>& onCreated);
  // Takes every view out, then deactivates them in user id order (the end of the connection).
  void DeactivateAll();

 private:
  // User id to view, open addressing with linear probing in a table at most half full; it only
  // allocates when it grows, so users coming and going cost no allocation.
  class Index {
   public:
    Index();
    NetworkViewInternal* Find(std::int64_t userId) const;
    void Insert(std::int64_t userId, NetworkViewInternal* view);
    void Erase(std::int64_t userId);
    void Clear();

   private:
    struct Slot {
      std::int64_t userId = 0;
      NetworkViewInternal* view = nullptr;  // none: the slot is free
    };
    std::size_t Home(std::int64_t userId) const;
    void Grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
  };

  NetworkViewInternal& Make(const FrameUser& user);
  // Deactivates the views in leaving_, in order, and frees them.
  void DeactivateLeaving();
  void Free(NetworkViewInternal* view);

  NetworkClientCommon* owner_;
  std::vector<std::unique_ptr<NetworkViewInternal>> made_;  // every view in use, in no order
  Views views_;                                             // sorted by user id
  Index index_;
  Views leaving_;  // taken out; deactivated from leavingNext_ on
  std::size_t leavingNext_ = 0;
  std::uint64_t stamp_ = 0;
};

// A live, read-only range over the client's views, in user id order (main thread).
class NetworkViewList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = NetworkView;
    using difference_type = std::ptrdiff_t;
    using pointer = NetworkView*;
    using reference = NetworkView&;

    iterator() = default;
    explicit iterator(NetworkViewSet::Views::const_iterator at) : at_(at) {}
    NetworkView& operator*() const { return **at_; }
    NetworkView* operator->() const { return *at_; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    NetworkViewSet::Views::const_iterator at_;
  };

  explicit NetworkViewList(const NetworkViewSet& views) : views_(&views.InOrder()) {}
  iterator begin() const { return iterator(views_->begin()); }
  iterator end() const { return iterator(views_->end()); }
  std::size_t size() const { return views_->size(); }
  bool empty() const { return views_->empty(); }

 private:
  const NetworkViewSet::Views* views_;
};

}  // namespace ZuqgNetworkClient
