#pragma once
// What the page fetcher's calls share within the process: open connections,
// DNS answers and TLS sessions, so that a request to a host already reached
// goes out on the open connection, without a new handshake. Cookies are not
// shared: every call keeps a store of its own.

#include <curl/curl.h>

namespace vmt {

// Initialises libcurl on first use. The handle lives until the process ends;
// transfers on any thread may use it at the same time.
CURLSH* DelteTilkoblinger();

} // namespace vmt
