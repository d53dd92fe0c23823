#pragma once

namespace NYX {

constexpr int kHttpSuccessFirst = 200;
constexpr int kHttpSuccessLast = 299;

// True for the status codes of a request the server carried out (2xx).
constexpr bool isHttpSuccess(int status)
{
    return status >= kHttpSuccessFirst && status <= kHttpSuccessLast;
}

} // namespace NYX
