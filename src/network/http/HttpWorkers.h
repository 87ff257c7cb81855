#pragma once

#include "network/http/HttpRequest.h"

// The table of worker threads that run the requests.

// Starts the record on a worker of its own, or leaves it waiting in the list when every worker is
// busy. A thread that cannot be made finishes the record at once with its error text, so that its
// event still comes.
void HTTP_StartWorker(HTTP_REQ_CONTEXT_WIN32* record);
// Main thread, once a frame before the async pass: finishes the records of ended workers (state 7)
// and starts waiting records, oldest first, on the freed workers.
void HTTP_ReapWorkers();
// Ends every running transfer and joins its worker (shutdown); the records stay in the list.
void HTTP_StopWorkers();
