#pragma once

// The account record the auth tests start from: every member, ordinary values.

#include <nlohmann/json.hpp>

namespace Auth::Testing {

inline nlohmann::json BaseRecord() {
  return nlohmann::json::parse(R"({
    "GUID": "0123456789abcdef", "Key": "fedcba9876543210", "PlayerName": "Tester",
    "IsGuest": "false", "AgeClassification": "3",
    "ConsentDetails": [{"consentType": "1", "consentFlg": "1"}],
    "Avatar": {"species": 1, "sex": 0}, "Type": "0", "Server": {"lang": "ja"},
    "LinkContents": [], "Items": [], "KavuToken": "kavu-secret"})");
}

}  // namespace Auth::Testing
