#include "quillon/platform/urls/QNURLTools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <utility>
#include <vector>

#include "quillon/platform/environment/QNEnvironment.h"

namespace quillon {
namespace {

using namespace std::string_literals;
using Cases = std::vector<std::pair<std::string, std::string>>;

const QNURLTools& tools() {
  return QNURLTools::shared();
}

std::string hostOf(std::string_view url) {
  return tools().extractHostFromURLString(url).value_or("(none)");
}
std::string schemeOf(std::string_view url) {
  return tools().extractSchemeFromURLString(url).value_or("(none)");
}
std::string nakedOf(std::string_view url) {
  return tools().nakedDomainForURLString(url).value_or("(none)");
}

void expectHosts(const Cases& cases) {
  for (const auto& [url, host] : cases) EXPECT_EQ(hostOf(url), host) << url;
}

TEST(QNURLTools, FindsTheHostOfAWholeAddress) {
  expectHosts({{"https://example.com", "example.com"},
               {"https://example.com/", "example.com"},
               {"https://www.example.com/a/b?c=d#e", "www.example.com"},
               {"https://example.com?q=1", "example.com"},
               {"https://example.com#top", "example.com"},
               {"HTTPS://Login.EXAMPLE.Com/Path", "login.example.com"},
               {"ftp://files.example.org/pub", "files.example.org"},
               {"wss://example.com/socket", "example.com"},
               {"ssh://git@code.example.com:22/repo", "code.example.com"},
               {"android://hash==@com.example.app/", "com.example.app"},
               {"https://my_host.example.com/", "my_host.example.com"},
               {"https://*.example.com/", "*.example.com"},
               {"https://example.com/?next=https://other.example/", "example.com"}});
}

TEST(QNURLTools, FindsTheHostWhereTheSchemeOrItsSlashesAreMissing) {
  expectHosts({{"example.com", "example.com"},
               {"Example.com/path", "example.com"},
               {"www.example.com?x", "www.example.com"},
               {"//example.com/x", "example.com"},
               {"localhost", "localhost"},
               {"router", "router"},
               {"http:example.com/x", "example.com"},
               {"https:/example.com/x", "example.com"},
               {"http:\\\\example.com\\x", "example.com"}});
}

TEST(QNURLTools, LeavesOutUserInformation) {
  expectHosts({{"http://user@host/", "host"},
               {"http://user:pass@example.com/", "example.com"},
               {"http://user:p@ss@host/", "host"},
               {"http://@example.com/", "example.com"},
               {"http://a:b@c:d@example.com:81/", "example.com"},
               {"user:secret@example.com/x", "example.com"},
               {"user:12345@example.com", "example.com"},
               {"someone@example.com", "example.com"},
               {"https://example.com/@user", "example.com"},
               {"https://bank.example@evil.example/", "evil.example"},
               {"https://evil.example\\@bank.example/", "evil.example"}});
}

TEST(QNURLTools, LeavesOutPorts) {
  expectHosts({{"https://example.com:8443/a", "example.com"},
               {"https://example.com:/a", "example.com"},
               {"example.com:8443", "example.com"},
               {"localhost:8080/x", "localhost"},
               {"localhost:8080?x", "localhost"},
               {"nas:5000\\x", "nas"},
               {"//example.com:65535", "example.com"},
               {"https://example.com:65536/", "(none)"},
               {"https://example.com:80a/", "(none)"},
               {"https://example.com:99999999999999999999/", "(none)"},
               {"example.com:99999", "(none)"}});
}

TEST(QNURLTools, ReadsAddressesInNumbers) {
  expectHosts({{"http://192.168.0.1/admin", "192.168.0.1"},
               {"192.168.0.1:8080", "192.168.0.1"},
               {"http://[2001:DB8::1]:8443/x", "2001:db8::1"},
               {"http://[2001:0db8:0:0:0:0:0:1]/", "2001:db8::1"},
               {"[::1]", "::1"},
               {"//[::1]:80/", "::1"},
               {"http://[fe80::1%25eth0]/", "fe80::1"},
               {"http://[::ffff:192.0.2.1]/", "::ffff:192.0.2.1"},
               {"http://user@[::1]/", "::1"},
               {"2001:db8::1", "2001:db8::1"},
               {"fe80::1/x", "fe80::1"},
               {"http://[::1/", "(none)"},
               {"http://[]/", "(none)"},
               {"http://[1:2]/", "(none)"},
               {"http://[example.com]/", "(none)"},
               {"http://[::1]x/", "(none)"},
               {"http://[v1.x]/", "(none)"}});
}

TEST(QNURLTools, DropsDotsAtTheEndAndRefusesOtherEmptyLabels) {
  expectHosts({{"https://example.com./", "example.com"},
               {"example.com..", "example.com"},
               {"https://.example.com/", "(none)"},
               {"https://example..com/", "(none)"},
               {"https://./", "(none)"}});
}

TEST(QNURLTools, IgnoresWhatCannotBeSeenAroundAnAddress) {
  expectHosts({{"  https://example.com/  ", "example.com"},
               {"\t\r\nexample.com\n", "example.com"},
               {"\x01\x7F example.com\x1F", "example.com"},
               {"\u00A0https://example.com/\u3000", "example.com"},
               {"\uFEFFhttps://example.com/", "example.com"},
               {"\u200Ehttps://example.com/\u200B", "example.com"},
               {"https://exam\nple.com/", "example.com"},
               {"ht\ttps://example.com/", "example.com"}});
}

TEST(QNURLTools, TakesBackslashesForSlashesOnlyWhereBrowsersDo) {
  expectHosts({{"https:\\\\example.com\\path", "example.com"},
               {"https://example.com\\path", "example.com"},
               {"example.com\\path", "example.com"},
               {"other://example.com\\path", "(none)"}});
}

TEST(QNURLTools, DecodesHosts) {
  expectHosts({{"https://%65xample.com/", "example.com"},
               {"https://b%C3%BCcher.example/", "xn--bcher-kva.example"},
               {"https://example%2Ecom/", "example.com"},
               {"https://ex%2Fample.com/", "(none)"},
               {"https://ex%00ample.com/", "(none)"},
               {"https://ex%2565ample.com/", "(none)"},
               {"https://ex%6/", "(none)"},
               {"https://ex%zz.com/", "(none)"}});
}

TEST(QNURLTools, WritesInternationalNamesInASCII) {
  expectHosts({{"https://bücher.example/", "xn--bcher-kva.example"},
               {"https://BÜCHER.example/", "xn--bcher-kva.example"},
               {"https://bu\u0308cher.example/", "xn--bcher-kva.example"},
               {"https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
               {"https://XN--BCHER-KVA.example/", "xn--bcher-kva.example"},
               {"faß.de", "xn--fa-hia.de"},
               {"https://例え.テスト/", "xn--r8jz45g.xn--zckzah"},
               {"例え。テスト", "xn--r8jz45g.xn--zckzah"},
               {"https://ｅｘａｍｐｌｅ．ｃｏｍ/", "example.com"},
               {"https://💩.la/", "xn--ls8h.la"},
               {"❤️.example", "xn--qei.example"},
               {"https://президент.рф/", "xn--d1abbgf6aiiy.xn--p1ai"},
               {"https://xn--a/", "(none)"},
               {"https://xn--/", "(none)"},
               {"https://a\u2100b.example/", "(none)"},
               {"https://exam\xFFple.com/", "(none)"}});
}

TEST(QNURLTools, FindsNoHostWhereThereIsNone) {
  for (const std::string& url : {""s,
                                 " "s,
                                 "http://"s,
                                 "http:///x"s,
                                 "https:"s,
                                 "//"s,
                                 "///x"s,
                                 "mailto:a@b"s,
                                 "MAILTO:a@example.com"s,
                                 "javascript:alert('a@b')"s,
                                 "javascript://example.com/%0aalert(1)"s,
                                 "data:text/plain,x@y"s,
                                 "about:blank"s,
                                 "tel:112"s,
                                 "sms:12345"s,
                                 "urn:isbn:0451450523"s,
                                 "sip:alice@example.com"s,
                                 "file:///etc/passwd"s,
                                 "file://server/share"s,
                                 "/usr/bin/env"s,
                                 "./relative"s,
                                 "../relative"s,
                                 "~/notes"s,
                                 "C:\\Users\\x"s,
                                 "c:/Users/x"s,
                                 "C:"s,
                                 "\\\\server\\share"s,
                                 "?q=1"s,
                                 "#top"s,
                                 "two words"s,
                                 "a.example, b.example"s,
                                 "https://exa mple.com/"s,
                                 "https://exa<mple.com/"s,
                                 "https://exa|mple.com"s,
                                 "-"s,
                                 "https://example.+/"s,
                                 "~user/notes"s,
                                 "https://user:pass@/"s,
                                 "http://:80/"s,
                                 "://example.com"s,
                                 "unknown:thing"s,
                                 "\0"s}) {
    EXPECT_EQ(hostOf(url), "(none)") << url;
    EXPECT_EQ(nakedOf(url), "(none)") << url;
    EXPECT_FALSE(tools().derivedHashWithSalt("salt", url)) << url;
    EXPECT_FALSE(tools().nakedHashWithSalt("salt", url)) << url;
    EXPECT_FALSE(tools().generateGoAndFillURLStringForString(url, "item", "vault")) << url;
  }
}

TEST(QNURLTools, ReadsNeitherEndlessAddressesNorEndlessHosts) {
  const std::string label(62, 'a');
  const std::string host252 = label + '.' + label + '.' + label + '.' + label + ".";  // and a dot
  const std::string host253 = label + "b." + label + '.' + label + '.' + label + 'c';
  const std::string path(65'536 - 20, 'p');

  EXPECT_EQ(hostOf(host252).size(), 251u);
  EXPECT_EQ(hostOf("https://" + host253).size(), 253u);
  EXPECT_EQ(hostOf("https://" + host253 + 'd'), "(none)");
  EXPECT_EQ(hostOf("https://" + std::string(300, '\xC3')), "(none)");
  EXPECT_EQ(hostOf("https://example.com/" + path), "example.com");
  EXPECT_EQ(hostOf("https://example.com/" + path + 'p'), "(none)");
}

TEST(QNURLTools, FindsTheScheme) {
  const Cases cases{{"https://example.com/", "https"},
                    {"HTTP://example.com", "http"},
                    {"https:example.com", "https"},
                    {"mailto:a@b", "mailto"},
                    {"otpauth://totp/x", "otpauth"},
                    {"coap+tcp://example.com", "coap+tcp"},
                    {"http:///x", "http"},
                    {"unknown:thing", "unknown"},
                    {"example.com", "(none)"},
                    {"//example.com", "(none)"},
                    {"localhost:8080/x", "(none)"},
                    {"example.com:8443", "(none)"},
                    {"user:secret@example.com", "(none)"},
                    {"fe80::1", "(none)"},
                    {"C:\\Users", "(none)"},
                    {"1http://example.com", "(none)"},
                    {"ht_tp://example.com", "(none)"},
                    {"/a:b", "(none)"},
                    {"", "(none)"}};

  for (const auto& [url, scheme] : cases) EXPECT_EQ(schemeOf(url), scheme) << url;
}

TEST(QNURLTools, TheNakedDomainIsWhatSomebodyCanRegister) {
  const Cases cases{{"https://login.example.com/", "example.com"},
                    {"https://example.com/", "example.com"},
                    {"https://login.example.co.uk/", "example.co.uk"},
                    {"https://a.b.c.example.co.uk/", "example.co.uk"},
                    {"https://city.kawasaki.jp/", "city.kawasaki.jp"},  // exception rule
                    {"https://a.b.kawasaki.jp/", "a.b.kawasaki.jp"},    // wildcard rule
                    {"https://www.ck/", "www.ck"},                      // exception rule
                    {"https://www.食狮.公司.cn/", "xn--85x722f.xn--55qx5d.cn"},
                    {"https://a.bücher.de/", "xn--bcher-kva.de"}};

  for (const auto& [url, domain] : cases) EXPECT_EQ(nakedOf(url), domain) << url;
}

TEST(QNURLTools, PrivateSuffixesPartTheirCustomers) {
  EXPECT_EQ(nakedOf("https://www.alice.github.io/"), "alice.github.io");
  EXPECT_EQ(nakedOf("https://bob.github.io/"), "bob.github.io");
}

TEST(QNURLTools, AHostWithoutARegistrableDomainIsItsOwnNakedDomain) {
  const Cases cases{{"https://co.uk/", "co.uk"},
                    {"https://github.io/", "github.io"},
                    {"https://com/", "com"},
                    {"http://localhost:8080/", "localhost"},
                    {"http://router/", "router"},
                    {"http://192.168.0.1/", "192.168.0.1"},
                    {"http://10.1/", "10.1"},
                    {"http://[2001:db8::1]/", "2001:db8::1"},
                    {"http://[::ffff:192.0.2.1]/", "::ffff:192.0.2.1"}};

  for (const auto& [url, domain] : cases) EXPECT_EQ(nakedOf(url), domain) << url;
}

TEST(QNURLTools, UnderAnUnlistedNameTheLastTwoLabelsAreTheNakedDomain) {
  EXPECT_EQ(nakedOf("https://git.company.internal/"), "company.internal");
  EXPECT_EQ(nakedOf("https://nas.local/"), "nas.local");
}

// The expected values come from: printf %s example.com | openssl dgst -sha256 -hmac SALT
TEST(QNURLTools, HashesAreHMACSHA256OfHostAndNakedDomain) {
  const std::string salt = "0b7a9e52-6c1d-4f0e-9a53-2f8d1c7e4b60";

  EXPECT_EQ(tools().derivedHashWithSalt(salt, "https://login.example.com/x"),
            "16164273ac1ffa993a332ec71d6c58dc871023ecec568886b0be041f2aa17c3c");
  EXPECT_EQ(tools().nakedHashWithSalt(salt, "https://login.example.com/x"),
            "8a9ea9acfc8b658b759034507fd2368d082a46eb5186d93593301a30800bd786");
  EXPECT_EQ(tools().hashVersion(), 1u);
}

TEST(QNURLTools, HashesAreEqualForEqualSitesUnderOneSaltOnly) {
  const auto hash = tools().derivedHashWithSalt("vault 1", "https://example.com/a?b");

  EXPECT_EQ(tools().derivedHashWithSalt("vault 1", "EXAMPLE.com:443"), hash);
  EXPECT_EQ(tools().nakedHashWithSalt("vault 1", "http://www.example.com"), hash);
  EXPECT_NE(tools().derivedHashWithSalt("vault 1", "http://www.example.com"), hash);
  EXPECT_NE(tools().derivedHashWithSalt("vault 2", "https://example.com/a?b"), hash);
}

TEST(QNURLTools, HostsDoNotDependOnTheLocale) {
  const QNScopedLocale locale("tr-TR");

  EXPECT_EQ(hostOf("HTTPS://WIKI.EXAMPLE/"), "wiki.example");
  EXPECT_EQ(schemeOf("GIT://EXAMPLE/"), "git");
}

TEST(QNURLTools, GoAndFillAddsTheIdentifiersToTheQuery) {
  const std::string added = "quillon-item=i-1&quillon-vault=v-2";
  const Cases cases{
      {"https://example.com", "https://example.com?" + added},
      {"https://example.com/a", "https://example.com/a?" + added},
      {"https://example.com/a?", "https://example.com/a?" + added},
      {"https://example.com/a?b=c", "https://example.com/a?b=c&" + added},
      {"https://example.com/a?b=c&d", "https://example.com/a?b=c&d&" + added},
      {"https://example.com/a#frag?ment", "https://example.com/a?" + added + "#frag?ment"},
      {"https://example.com/?b=%26#f", "https://example.com/?b=%26&" + added + "#f"},
      {"https://example.com#", "https://example.com?" + added + "#"},
      {"example.com/a", "https://example.com/a?" + added},
      {"//example.com/a", "https://example.com/a?" + added},
      {"localhost:8080/a", "https://localhost:8080/a?" + added},
      {"  http://example.com/a \n", "http://example.com/a?" + added},
      {"http://user:p@ss@example.com/", "http://user:p@ss@example.com/?" + added},
      {"http://[::1]/", "http://[::1]/?" + added},
  };

  for (const auto& [url, filled] : cases) {
    EXPECT_EQ(tools().generateGoAndFillURLStringForString(url, "i-1", "v-2"), filled) << url;
  }
}

TEST(QNURLTools, GoAndFillReplacesTheIdentifiersOfAnEarlierOne) {
  const auto first =
      tools().generateGoAndFillURLStringForString("https://example.com/?a=1&b=2#f", "i-1", "v-1");

  const auto second = tools().generateGoAndFillURLStringForString(*first, "i-2", "v-2");

  EXPECT_EQ(second, "https://example.com/?a=1&b=2&quillon-item=i-2&quillon-vault=v-2#f");
}

TEST(QNURLTools, GoAndFillEncodesWhatAQueryCannotHold) {
  EXPECT_EQ(tools().generateGoAndFillURLStringForString("example.com", "a&b #ü", ""),
            "https://example.com?quillon-item=a%26b%20%23%c3%bc&quillon-vault=");
}

// Without brackets no browser would find the port.
TEST(QNURLTools, GoAndFillGivesNothingForABareIPv6Address) {
  EXPECT_FALSE(tools().generateGoAndFillURLStringForString("2001:db8::1", "i", "v"));
}

TEST(QNURLTools, GoAndFillLooksForTheBracketsOfAnIPv6AddressInItsHostOnly) {
  const auto filled = [](std::string_view url) {
    return tools().generateGoAndFillURLStringForString(url, "i", "v").value_or("(nothing)");
  };

  for (const auto* const bare :
       {"2001:db8::1/[", "2001:db8::1?a=[", "2001:db8::1#[", "//2001:db8::1/[::1]",
        "http://2001:db8::1/[", "http:2001:db8::1\\[", "http://ann[@2001:db8::1/"}) {
    EXPECT_EQ(filled(bare), "(nothing)") << bare;
  }
  EXPECT_EQ(filled("[::1]:80/["), "https://[::1]:80/[?quillon-item=i&quillon-vault=v");
  EXPECT_EQ(filled("http:[::1]"), "http:[::1]?quillon-item=i&quillon-vault=v");
  EXPECT_EQ(filled("http://ann@[::1]"), "http://ann@[::1]?quillon-item=i&quillon-vault=v");
}

void checkProperties(const std::string& url) {
  const auto host = tools().extractHostFromURLString(url);
  const auto naked = tools().nakedDomainForURLString(url);
  RC_ASSERT(host.has_value() == naked.has_value());
  if (!host) return;
  RC_ASSERT(hostOf("https://" + *host + "/") == *host);
  RC_ASSERT(hostOf(*host) == *host);
  RC_ASSERT(host->size() >= naked->size());
  RC_ASSERT(host->substr(host->size() - naked->size()) == *naked);
  RC_ASSERT(nakedOf(*naked) == *naked);
  const auto filled = tools().generateGoAndFillURLStringForString(url, "i", "v");
  if (filled) RC_ASSERT(hostOf(*filled) == *host);
}

TEST(QNURLTools, ReadingWhatWasReadChangesNothing) {
  const auto piece = rc::gen::element<std::string>(
      "https", "http", ":", "//", "/", "\\", "example", ".", "com", "co.uk", "github.io", "@", "[",
      "]", "::1", "%65", "%", "xn--", "xn--bcher-kva", "ü", "ß", "💩", "。", "Ａ", "8080", "1.2.3.4",
      "?", "#", "a=b&", " ", "\n", "\u200D", "\u05D0", "_", "*", "-", "~", "\xFF", "localhost");
  EXPECT_TRUE(rc::check([&] {
    std::string url;
    for (const auto& part : *rc::gen::container<std::vector<std::string>>(piece)) url += part;
    checkProperties(url);
  }));
}

TEST(QNURLTools, AnyBytesAreReadTheSameAgain) {
  EXPECT_TRUE(rc::check([](const std::string& bytes) {
    checkProperties(bytes);
    checkProperties("https://" + bytes);
  }));
}

}  // namespace
}  // namespace quillon
