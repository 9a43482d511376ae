/*
 * Tests single bits of a user's online status and builds a current avatar record from an older
 * one. The status is carried over in the conversion, so the flag tests can be used on a converted
 * record as well.
 */
#include "foundation/core/basic_information_extensions.h"

namespace Util::BasicInformationExtensions {

using Zuqg::Protocol::Api::BasicInformation;
using Zuqg::Protocol::Api::BasicInformation2;
using Zuqg::Protocol::Api::OnlineStatusBits;

bool IsAdministrator(const BasicInformation2& record) {
  // Masks out one bit, so other status bits set at the same time do not affect the answer.
  return (record.OnlineStatus & OnlineStatusBits::Administrator) != 0;
}

bool IsGuest(const BasicInformation2& record) {
  return (record.OnlineStatus & OnlineStatusBits::Guest) != 0;
}

BasicInformation2 ToBasicInformation2(const BasicInformation& old) {
  BasicInformation2 record;
  record.Race = old.RaceID;
  record.DisplayName = old.DisplayName;
  record.OnlineStatus = old.OnlineStatus;
  record.Physique = 128;
  record.FaceIndex = old.Head;
  record.UpperAttireIndex = old.Equipment.Upper.Id;
  record.LowerAttireIndex = old.Equipment.Lower.Id;
  record.BaseColorIndex = old.Skin_color1;
  // Only the first colour of each garment is carried over.
  record.UpperAttireColorIndex = old.Equipment.Upper.Color1;
  record.LowerAttireColorIndex = old.Equipment.Lower.Color1;
  // The logo is taken from the upper garment's Value; the lower garment's is not used.
  record.LogoIndex = old.Equipment.Upper.Value;
  record.Accessory1Index = 0;
  record.Accessory2Index = 0;
  return record;
}

}  // namespace Util::BasicInformationExtensions
