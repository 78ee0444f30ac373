#include "runtime/debug_option.h"

namespace simeq {

bool debugging_requested(std::string_view argument) {
  // The extension belongs to the last path component only.
  const auto slash = argument.find_last_of("/\\:");
  if (slash != std::string_view::npos) argument.remove_prefix(slash + 1);
  const auto dot = argument.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= argument.size()) return false;
  const char first = argument[dot + 1];
  return first == '?' || first == '*';
}

}  // namespace simeq
