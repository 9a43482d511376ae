#pragma once

#include <stdexcept>
#include <string>

namespace Zuq::Comm {

// A failure of the framework's own making (a corrupt frame, an invalid argument, a bad
// record); the message text is part of the behaviour and is matched by callers and logs.
class GeneralError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that does not have the expected form (a hexadecimal pair that is not hexadecimal).
class FormatError : public GeneralError {
 public:
  using GeneralError::GeneralError;
};

// A read or index outside the bytes held. The packet reader takes exactly this type as
// "more bytes must arrive first", so it is deliberately not std::out_of_range: an unrelated
// out-of-range failure (a bad vector index, say) must never be mistaken for a short input.
class OutOfRangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Zuq::Comm
