// Part 2 of the network client's operation forms (see network_client_operations.h).
#include "client/network_client.h"

ZQ_NETWORK_CLIENT_FORMS_PART(2)
