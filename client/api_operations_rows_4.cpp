// One part of the operations test's rows (see api_operations_rows.h).
#include "client/api_operations_rows.h"

namespace ZuqgNetworkClient::OperationRows {
template void AddRows<4>(std::vector<Row>&, int&);
}  // namespace ZuqgNetworkClient::OperationRows
