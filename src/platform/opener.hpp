#pragma once
// Opens an address with the operating system's default handler (browser, mail client).
// Which addresses may be opened is decided by the caller (shell/opener_service); an
// implementation opens what it is given.

#include <string>

#include "util/result.hpp"

namespace tavrel::platform {

class Opener {
public:
    virtual ~Opener() = default;
    // May be called from any thread; returns once the handler was asked to open `url`.
    virtual Result<void> open_url(const std::string& url) = 0;
};

}  // namespace tavrel::platform
