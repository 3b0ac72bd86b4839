#include "shell/url_scope.hpp"

#include <gtest/gtest.h>

namespace tavrel::shell {
namespace {

constexpr const char* kSite = "https://tavrel.app";

TEST(UrlScope, AddressesUnderTheProductOriginAreAllowed) {
    for (const char* url :
         {"https://tavrel.app/version.json", "https://tavrel.app", "https://TAVREL.app/x?y=1#z",
          "https://tavrel.app:443/version.json", "HTTPS://tavrel.app/a/b"}) {
        EXPECT_TRUE(url_in_scope(url, kSite).has_value()) << url;
    }
}

TEST(UrlScope, OtherOriginsSchemesPortsAndDisguisesAreRefused) {
    for (const char* url : {
             "http://tavrel.app/version.json",        // scheme
             "https://tavrel.app:8443/version.json",  // port
             "https://www.tavrel.app/version.json",   // another host
             "https://tavrel.app.evil.example/x",     // suffix
             "https://evil.example/tavrel.app",       // path only
             "https://tavrel.app@evil.example/x",     // user info hiding the host
             "https://evil.example#@tavrel.app",      // fragment hiding the host
             "https://user:pw@tavrel.app/x",          // credentials sent to the site
             "ftp://tavrel.app/x", "file:///etc/passwd", "tavrel.app/version.json", "",
             "https://tavrel.app/a b",          // space
             "https://tavrel.app/\r\nHost: x",  // header smuggling
         }) {
        EXPECT_FALSE(url_in_scope(url, kSite).has_value()) << url;
    }
}

TEST(UrlScope, TheCheckedAddressIsTheOneFetched) {
    // The normalised form is what the client receives, so a later parse cannot differ.
    EXPECT_EQ(url_in_scope("HTTPS://tavrel.app/version.json", kSite).value(),
              "https://tavrel.app/version.json");
}

TEST(OpenerScope, OnlyWebMailAndPhoneAddressesOpen) {
    for (const char* url : {"https://tavrel.app/#download", "http://example.com", "mailto:help@tavrel.app",
                            "tel:+4912345", "HTTPS://example.com/x"})
        EXPECT_TRUE(opener_may_open(url)) << url;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "/usr/bin/xterm",
                            "mailto:", "https://", "https://exa mple.com", "data:text/html,hi", ""})
        EXPECT_FALSE(opener_may_open(url)) << url;
}

}  // namespace
}  // namespace tavrel::shell
