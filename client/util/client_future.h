#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "client/util/enumerator.h"
#include "comm/message.h"

namespace ZuqgNetworkClient::util {

// The waitable result of one network-client operation (the `...AsFuture` forms). A future starts
// its operation as it is made (`Start`) and is completed by the operation's callbacks; a routine
// on the main thread waits on it and then reads the result. The operation's pending callbacks
// hold the future until they have run, the caller as long as it reads the result, so a future
// is always shared-owned.
//
// A routine of the engine waits on one with `co_await future` (it polls IsComplete once per
// frame); the client's RoutineRunner runs one as a nested enumerator.
class ClientFuture : public IEnumerator {
 public:
  ClientFuture(const ClientFuture&) = delete;
  ClientFuture& operator=(const ClientFuture&) = delete;

  // Whether the future has been completed. A result stored before the completion is visible to
  // whoever sees it complete, on any thread.
  bool IsComplete() const { return isComplete_.load(std::memory_order_acquire); }
  // Idempotent; completion is final.
  void Complete() { isComplete_.store(true, std::memory_order_release); }

  // True while the future is not complete. Changes nothing.
  bool Advance() override { return !IsComplete(); }
  // Nothing to yield: a waiting routine just looks again next step.
  std::shared_ptr<IEnumerator> Current() const override { return nullptr; }
  // A future cannot start again: always throws std::logic_error (not supported).
  [[noreturn]] void Reset() override;

 protected:
  ClientFuture() = default;

 private:
  std::atomic<bool> isComplete_{false};
};

namespace detail {

// Makes the future, then calls the operation once with the arguments followed by the future's
// completion callbacks (each holding the future), and returns the future. What the operation
// throws reaches the caller.
template <class Future, class Operation, class... Args, class... Callbacks>
std::shared_ptr<Future> StartFuture(std::shared_ptr<Future> future, Operation&& operation,
                                    std::tuple<Args...>&& arguments, Callbacks&&... callbacks) {
  std::apply(
      [&](auto&&... argument) {
        std::invoke(std::forward<Operation>(operation),
                    std::forward<decltype(argument)>(argument)...,
                    std::forward<Callbacks>(callbacks)...);
      },
      std::move(arguments));
  return future;
}

}  // namespace detail

// Completes without a result (the shut-down).
class FutureWithoutResponse final : public ClientFuture {
 public:
  // Calls operation(args..., complete), complete being a parameterless callback.
  template <class Operation, class... Args>
  static std::shared_ptr<FutureWithoutResponse> Start(Operation&& operation, Args&&... args) {
    auto future = std::shared_ptr<FutureWithoutResponse>(new FutureWithoutResponse());
    return detail::StartFuture(future, std::forward<Operation>(operation),
                               std::forward_as_tuple(std::forward<Args>(args)...),
                               std::function<void()>([future] { future->Complete(); }));
  }

 private:
  FutureWithoutResponse() = default;
};

// A future with one result of type T (T's default until completed).
template <class T>
class FutureWithOneTypeResultBase : public ClientFuture {
 public:
  using ResultType = T;

  const T& Response() const { return response_; }

  // Stores the result, then completes. Called again, it stores the new result.
  void OnComplete(T successResponse) {
    response_ = std::move(successResponse);
    Complete();
  }

 protected:
  FutureWithOneTypeResultBase() = default;

  // The callback handed to the operation.
  template <class Self>
  static std::function<void(T)> CompletionOf(const std::shared_ptr<Self>& future) {
    return [future](T result) { future->OnComplete(std::move(result)); };
  }

 private:
  T response_{};
};

// A result that is not a server response: a boolean or a result record (login, room entry).
template <class T>
class FutureWithOneTypeResult final : public FutureWithOneTypeResultBase<T> {
 public:
  // Calls operation(args..., onComplete), onComplete taking a T.
  template <class Operation, class... Args>
  static std::shared_ptr<FutureWithOneTypeResult> Start(Operation&& operation, Args&&... args) {
    auto future = std::shared_ptr<FutureWithOneTypeResult>(new FutureWithOneTypeResult());
    return detail::StartFuture(future, std::forward<Operation>(operation),
                               std::forward_as_tuple(std::forward<Args>(args)...),
                               FutureWithOneTypeResult::CompletionOf(future));
  }

 private:
  FutureWithOneTypeResult() = default;
};

// One response class T: the response, or none when the request timed out, was cut off by a
// disconnection or was sent while not connected.
template <class T>
class FutureWithOneTypeResponseBase : public FutureWithOneTypeResultBase<std::shared_ptr<const T>> {
 public:
  // None without a response, otherwise the response's status.
  std::optional<std::int16_t> ResultStatus() const {
    if (const auto& response = this->Response()) return response->ResultStatus();
    return std::nullopt;
  }
};

template <class T>
class FutureWithOneTypeResponse final : public FutureWithOneTypeResponseBase<T> {
 public:
  // Calls operation(args..., onResponse), onResponse taking a std::shared_ptr<const T>.
  template <class Operation, class... Args>
  static std::shared_ptr<FutureWithOneTypeResponse> Start(Operation&& operation, Args&&... args) {
    auto future = std::shared_ptr<FutureWithOneTypeResponse>(new FutureWithOneTypeResponse());
    return detail::StartFuture(future, std::forward<Operation>(operation),
                               std::forward_as_tuple(std::forward<Args>(args)...),
                               FutureWithOneTypeResponse::CompletionOf(future));
  }

 private:
  FutureWithOneTypeResponse() = default;
};

// A success result of type TSuccess and an error result of type TError.
template <class TSuccess, class TError>
class FutureWithTwoTypeResultBase : public ClientFuture {
 public:
  const TSuccess& SuccessResponse() const { return successResponse_; }
  const TError& ErrorResponse() const { return errorResponse_; }

  // Each stores its argument in its own field, then completes.
  void OnSuccess(TSuccess successResponse) {
    successResponse_ = std::move(successResponse);
    Complete();
  }
  void OnError(TError errorResponse) {
    errorResponse_ = std::move(errorResponse);
    Complete();
  }

 protected:
  FutureWithTwoTypeResultBase() = default;

  template <class Self>
  static std::function<void(TSuccess)> SuccessOf(const std::shared_ptr<Self>& future) {
    return [future](TSuccess result) { future->OnSuccess(std::move(result)); };
  }
  template <class Self>
  static std::function<void(TError)> ErrorOf(const std::shared_ptr<Self>& future) {
    return [future](TError result) { future->OnError(std::move(result)); };
  }

 private:
  TSuccess successResponse_{};
  TError errorResponse_{};
};

// An operation's response class and its error response class. A missing response arrives
// through the error callback: both fields stay none.
template <class TSuccess, class TError>
class FutureWithTwoTypeResponseBase
    : public FutureWithTwoTypeResultBase<std::shared_ptr<const TSuccess>,
                                         std::shared_ptr<const TError>> {
 public:
  // The success response when there is one, otherwise the error response (or none).
  std::shared_ptr<const Zuq::Comm::Response> Response() const {
    if (const auto& success = this->SuccessResponse()) return success;
    return this->ErrorResponse();
  }

  std::optional<std::int16_t> ResultStatus() const {
    if (const auto response = Response()) return response->ResultStatus();
    return std::nullopt;
  }
};

template <class TSuccess, class TError>
class FutureWithTwoTypeResponse final : public FutureWithTwoTypeResponseBase<TSuccess, TError> {
 public:
  // Calls operation(args..., onSuccess, onError) with callbacks taking std::shared_ptr<const
  // TSuccess> and std::shared_ptr<const TError>.
  template <class Operation, class... Args>
  static std::shared_ptr<FutureWithTwoTypeResponse> Start(Operation&& operation, Args&&... args) {
    auto future = std::shared_ptr<FutureWithTwoTypeResponse>(new FutureWithTwoTypeResponse());
    return detail::StartFuture(future, std::forward<Operation>(operation),
                               std::forward_as_tuple(std::forward<Args>(args)...),
                               FutureWithTwoTypeResponse::SuccessOf(future),
                               FutureWithTwoTypeResponse::ErrorOf(future));
  }

 private:
  FutureWithTwoTypeResponse() = default;
};

// A future whose result carries a server status.
template <class Future>
concept ResponseFuture = requires(const Future& future) {
  { future.ResultStatus() } -> std::same_as<std::optional<std::int16_t>>;
};

struct FutureExtensions {
  // True when the future is there, has a response and its status is 0.
  template <ResponseFuture Future>
  static bool IsSuccess(const Future* future) {
    if (future == nullptr) return false;
    const std::optional<std::int16_t> status = future->ResultStatus();
    return status.has_value() && *status == 0;
  }
  template <ResponseFuture Future>
  static bool IsSuccess(const std::shared_ptr<Future>& future) {
    return IsSuccess(future.get());
  }

  // As IsSuccess, but true for no future at all.
  template <ResponseFuture Future>
  static bool IsNullOrSuccess(const Future* future) {
    return future == nullptr || IsSuccess(future);
  }
  template <ResponseFuture Future>
  static bool IsNullOrSuccess(const std::shared_ptr<Future>& future) {
    return IsNullOrSuccess(future.get());
  }
};

}  // namespace ZuqgNetworkClient::util
