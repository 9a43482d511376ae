#pragma once

// Quiz answers and votes: submit, withdraw and read back the own answers.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(SendQuizAnswerRequest, 0x7300) {
  std::int32_t QNum = 0;
  std::int32_t AnsNum = 0;
  ZQ_FIELDS(QNum, AnsNum)
};
ZQ_RESPONSE(SendQuizAnswerResponse, 0x7300){};

ZQ_REQUEST(CancelQuizAnswerRequest, 0x7301) {
  std::int32_t QNum = 0;
  ZQ_FIELDS(QNum)
};
ZQ_RESPONSE(CancelQuizAnswerResponse, 0x7301){};

ZQ_REQUEST(GetMyQuizAnswersRequest, 0x7302){};
ZQ_RESPONSE(GetMyQuizAnswersResponse, 0x7302) {
  std::vector<QuizAnswer> AnsList;
  ZQ_FIELDS(AnsList)
};
ZQ_ERROR_RESPONSE(GetMyQuizAnswersErrorResponse, 0x7302);

// A vote: Qcid names the contest the question belongs to.
ZQ_REQUEST(SendQuizV2AnswerRequest, 0x7303) {
  std::int64_t Qcid = 0;
  std::int32_t QNum = 0;
  std::int32_t AnsNum = 0;
  ZQ_FIELDS(Qcid, QNum, AnsNum)
};
ZQ_RESPONSE(SendQuizV2AnswerResponse, 0x7303){};

ZQ_REQUEST(GetMyQuizV2AnswersRequest, 0x7304){};
ZQ_RESPONSE(GetMyQuizV2AnswersResponse, 0x7304) {
  std::vector<QuizAnswer> AnsList;
  ZQ_FIELDS(AnsList)
};
ZQ_ERROR_RESPONSE(GetMyQuizV2AnswersErrorResponse, 0x7304);

}  // namespace Zuqg::Protocol::Api
