// Error kinds that front ends tell apart (the CLI maps them to exit codes).
#pragma once

#include <stdexcept>
#include <string>

namespace dxa {

// Input from outside (a file, a recorded result) that is unreadable or malformed. The message
// names the file and the fault.
class bad_input_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace dxa
