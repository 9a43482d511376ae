#pragma once

// The name of a component kind as its log lines show it: without its namespaces
// ("StaticRoutineExecutor", not "Util::RoutineExecution::StaticRoutineExecutor").

#include <string>
#include <string_view>
#include <typeinfo>

namespace Util {

// Drops every namespace or class qualifier outside template arguments.
std::string ShortKindName(std::string_view qualified);
std::string KindName(const std::type_info& type);

template <class K>
std::string KindName() {
  return KindName(typeid(K));
}

}  // namespace Util
