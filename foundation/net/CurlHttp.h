#pragma once
// The HTTP client's transfers through libcurl, in the net module (foundation/NetParts.h):
// HttpClient's Head, Get and Download with its options, and libcurl's version.
#include <string>

#include "foundation/net/HttpClient.h"

namespace kv::net {

Result<HttpResponse> CurlHead(const HttpOptions& options, const std::string& url);
Result<HttpResponse> CurlGet(const HttpOptions& options, const std::string& url);
Result<HttpResponse> CurlDownload(const HttpOptions& options, const std::string& url, const std::string& targetPath);
std::string CurlVersion();

}  // namespace kv::net
