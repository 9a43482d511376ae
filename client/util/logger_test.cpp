#include "client/util/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZuqgNetworkClient::util {
namespace {

TEST(ClientLoggerTest, PrintReachesTheHookAndIsDroppedWithoutOne) {
  Logger::PrintImplementations(nullptr);
  EXPECT_NO_THROW(Logger::Print("dropped"));

  std::vector<std::string> lines;
  Logger::PrintImplementations([&](const std::string& line) { lines.push_back(line); });
  Logger::Print("API Connected!");
  Logger::PrintImplementations(nullptr);
  Logger::Print("dropped too");
  EXPECT_EQ(lines, std::vector<std::string>{"API Connected!"});
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
