/*
 * Checks two readers of copied text: one recognises parcel numbers and builds the carrier's
 * tracking page, the other strips tracking parameters from web links. Both run from tables in
 * which a null expected value means that the text must give no answer. For the other rows the
 * complete Decoded value is built from the columns and compared, so stray fields are caught too. A
 * last test goes through the tracker names one at a time.
 */
#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct TrackingCase {
    // Also used as the name of the generated test, so it must be unique within the table and made
    // of letters, digits or underscores.
    const char* name;
    const char* text;
    const char* carrier; // nullptr: no answer
    // The number as it should come out, without spaces and in upper case; it is used for the
    // detail, the copied text and the end of the page address.
    const char* code;
    const char* page;
};

// GoogleTest finds this through the type's namespace and prints the name in failures, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TrackingCase& c, std::ostream* os) {
    *os << c.name;
}

class Tracking : public testing::TestWithParam<TrackingCase> {};

TEST_P(Tracking, Recognises) {
    const auto& c = GetParam();
    const auto d = ClipDecoder::tracking(c.text);
    if (c.carrier == nullptr) {
        // The streamed message is evaluated only when the check fails, which is when d holds a
        // value, so the dereference can't hit an empty optional.
        EXPECT_FALSE(d) << d->title;
        // Has to return here: building a std::string from the null carrier further down would be
        // undefined behaviour.
        return;
    }
    ASSERT_TRUE(d);
    // For the UPS rows this gives the title "UPS package", the detail "Tracking
    // 1Z999AA10123456784" and an address ending in that same number.
    EXPECT_EQ(*d, (Decoded{.kind = Decoded::Kind::tracking,
                           .title = std::string(c.carrier) + " package",
                           .detail = std::string("Tracking ") + c.code,
                           .copy = c.code,
                           .hex = std::nullopt,
                           .open = std::string(c.page) + c.code}));
}

constexpr const char* upsPage = "https://www.ups.com/track?tracknum=";
constexpr const char* uspsPage = "https://tools.usps.com/go/TrackConfirmAction?tLabels=";
// Here the number ends up behind the #, in the fragment of the address, and not in a real query as
// with the other two.
constexpr const char* canadaPage =
    "https://www.canadapost-postescanada.ca/track-reperage/en#/search?searchFor=";

// Spaces are dropped and letters raised to upper case before the shape is checked; a tab or hyphen
// is not dropped and spoils the number. The answered shapes are 1Z with 18 characters in all, 20
// or 22 digits starting with 9, 16 digits, and two letters, nine digits and CA or US. The sharp s
// row guards the upper-casing: turned into SS, it would stretch 16 characters to the 18 of a UPS
// number.
INSTANTIATE_TEST_SUITE_P(
    Carriers, Tracking,
    testing::Values(
        // refused first
        TrackingCase{"USPSLengthStartingWith8", "82345678901234567890", nullptr, "", ""},
        TrackingCase{"USPS22StartingWith8", "8234567890123456789012", nullptr, "", ""},
        TrackingCase{"PostalOtherCountry", "RR123456789GB", nullptr, "", ""},
        TrackingCase{"PostalLetterAmongDigits", "RR12345A789CA", nullptr, "", ""},
        TrackingCase{"Hyphen", "RR123456789-CA", nullptr, "", ""},
        TrackingCase{"NonAsciiLetter", "RR123456789CÄ", nullptr, "", ""},
        TrackingCase{"SharpSIsNoLetterPair", "1Z999AA101234567ß", nullptr, "", ""},
        TrackingCase{"TwelveCharacters", "123456789012", nullptr, "", ""},
        TrackingCase{"ThirteenDigits", "1234567890123", nullptr, "", ""},
        TrackingCase{"TwentyThreeCharacters", "92345678901234567890123", nullptr, "", ""},
        TrackingCase{"TwentyOneDigitsWith9", "923456789012345678901", nullptr, "", ""},
        TrackingCase{"UpsSeventeen", "1Z999AA101234567", nullptr, "", ""},
        TrackingCase{"UpsNineteen", "1Z999AA10123456784X", nullptr, "", ""},
        TrackingCase{"FifteenDigits", "123456789012345", nullptr, "", ""},
        TrackingCase{"TabInside", "1Z999AA1\t0123456784", nullptr, "", ""},
        // answered
        TrackingCase{"UpsWithSpaces", "1Z 999 AA1 01 2345 6784", "UPS", "1Z999AA10123456784", upsPage},
        TrackingCase{"UpsLowerCase", "1z 999 aa1 01 2345 6784", "UPS", "1Z999AA10123456784", upsPage},
        TrackingCase{"Usps22", "9400111899223197428490", "USPS", "9400111899223197428490", uspsPage},
        TrackingCase{"Usps20", "92345678901234567890", "USPS", "92345678901234567890", uspsPage},
        TrackingCase{"CanadaPost16", "1234567890123456", "Canada Post", "1234567890123456", canadaPage},
        TrackingCase{"PostalCanada", "RR123456789CA", "Canada Post", "RR123456789CA", canadaPage},
        TrackingCase{"PostalCanadaLower", "rr 123 456 789 ca", "Canada Post", "RR123456789CA", canadaPage},
        TrackingCase{"PostalUS", "RR123456789US", "USPS", "RR123456789US", uspsPage}),
    [](const auto& info) { return std::string(info.param.name); });

// The detail column holds the full sentence, since the count, its plural and the host differ from
// row to row.
struct LinkCase {
    const char* name;
    const char* text;
    const char* cleaned; // nullptr: no answer
    const char* detail;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class Link : public testing::TestWithParam<LinkCase> {};

TEST_P(Link, RemovesTrackers) {
    const auto& c = GetParam();
    const auto d = ClipDecoder::link(c.text);
    if (c.cleaned == nullptr) {
        // As with the parcel numbers, copy is only read if the check has failed and d therefore
        // holds a value.
        EXPECT_FALSE(d) << *d->copy;
        return;
    }
    ASSERT_TRUE(d);
    // Unlike a parcel number, a cleaned link is only offered for copying, so open stays empty.
    EXPECT_EQ(*d, (Decoded{.kind = Decoded::Kind::link,
                           .title = "Clean link",
                           .detail = c.detail,
                           .copy = c.cleaned,
                           .hex = std::nullopt,
                           .open = std::nullopt}));
}

// Names are compared after percent-decoding and full Unicode lower-casing: %66bclid is fbclid, and
// %E2%84%AA, the Kelvin sign, becomes the k of mkt_tok. What stays is copied byte for byte,
// including empty items and escapes. If nothing is left of the query, its question mark goes too.
// The fragment is kept and never searched, so a tracker that stands only there gives no answer.
// The text must begin with lower-case http and parse as a URL, though a scheme or host isn't
// required; without a host the detail says "link".
INSTANTIATE_TEST_SUITE_P(
    Links, Link,
    testing::Values(
        // no answer
        LinkCase{"NoTrackers", "https://example.com/a?id=3&page=2", nullptr, ""},
        LinkCase{"NoQuery", "https://example.com/a", nullptr, ""},
        LinkCase{"EmptyQuery", "https://example.com/a?", nullptr, ""},
        LinkCase{"Space", "https://example.com/a b?utm_source=x", nullptr, ""},
        LinkCase{"CapitalScheme", "HTTP://example.com/?utm_source=x", nullptr, ""},
        LinkCase{"NotHttp", "ftp://example.com/?utm_source=x", nullptr, ""},
        LinkCase{"QueryOnlyInFragment", "https://example.com/#a?utm_source=x", nullptr, ""},
        LinkCase{"BadPercentEscape", "https://example.com/?utm_source=%zz", nullptr, ""},
        LinkCase{"InvalidCharacter", "https://example.com/<p>?utm_source=x", nullptr, ""},
        LinkCase{"NonAscii", "https://example.com/café?utm_source=x", nullptr, ""},
        LinkCase{"BadPort", "https://example.com:80a/?utm_source=x", nullptr, ""},
        LinkCase{"UnclosedIpv6", "http://[::1/?utm_source=x", nullptr, ""},
        LinkCase{"BadIpv6", "http://[::g]/?utm_source=x", nullptr, ""},
        LinkCase{"ColonInFirstSegmentWithoutScheme", "http_x:y?utm_source=1", nullptr, ""},
        LinkCase{"NearMisses", "https://example.com/?utm=1&sid=2&fbclid2=3&xutm_source=4&ref=5", nullptr, ""},
        // the trackers go
        LinkCase{"TwoOfThree", "https://shop.example.com/p?utm_source=news&utm_medium=mail&id=42",
                 "https://shop.example.com/p?id=42", "2 trackers removed from shop.example.com"},
        LinkCase{"OnlyTracker", "https://example.com/watch?fbclid=IwAR0", "https://example.com/watch",
                 "1 tracker removed from example.com"},
        LinkCase{"UpperCaseName", "https://example.com/?UTM_Source=x&q=1", "https://example.com/?q=1",
                 "1 tracker removed from example.com"},
        LinkCase{"NoHost", "httpfoo?utm_source=1", "httpfoo", "1 tracker removed from link"},
        LinkCase{"SchemeWithoutAuthority", "http:?gclid=1", "http:", "1 tracker removed from link"},
        LinkCase{"KeepsEncodingOrderAndFragment",
                 "https://example.com/s?q=a%2Bb&utm_source=x&flag&x=1+2&e=%E2%82%AC#top?utm_source=y",
                 "https://example.com/s?q=a%2Bb&flag&x=1+2&e=%E2%82%AC#top?utm_source=y",
                 "1 tracker removed from example.com"},
        LinkCase{"EmptiedQueryKeepsFragment", "https://example.com/p?gclid=1&si=2#top",
                 "https://example.com/p#top", "2 trackers removed from example.com"},
        LinkCase{"EmptyItemsStay", "https://example.com/?a=1&&utm_campaign=x&b",
                 "https://example.com/?a=1&&b", "1 tracker removed from example.com"},
        LinkCase{"EncodedTrackerName", "https://example.com/?%66bclid=1&a=%3D", "https://example.com/?a=%3D",
                 "1 tracker removed from example.com"},
        LinkCase{"NameLowerCasedInFull", "https://example.com/?m%E2%84%AAt_tok=1&a", "https://example.com/?a",
                 "1 tracker removed from example.com"},
        LinkCase{"TrackerWithoutValue", "https://example.com/?fbclid&a", "https://example.com/?a",
                 "1 tracker removed from example.com"},
        LinkCase{"UserPortAndEncodedHost", "https://me@ex%41mple.com:8443/p?mc_eid=9&x",
                 "https://me@ex%41mple.com:8443/p?x", "1 tracker removed from exAmple.com"},
        LinkCase{"Ipv6Host", "http://[::1]:8080/?ttclid=1", "http://[::1]:8080/",
                 "1 tracker removed from [::1]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Apart from the utm_ prefix, which matches even with nothing after it, names must match in full;
// the NearMisses row above shows that fbclid2 and xutm_source stay. Instantiated tests are grouped
// under Links/Link, so this plain Link group doesn't clash with them.
TEST(Link, EveryTrackerName) {
    for (const char* name : {"utm_source", "utm_",   "fbclid", "gclid",   "dclid",   "msclkid", "igshid",
                             "igsh",       "si",     "mc_cid", "mc_eid",  "_hsenc",  "_hsmi",   "mkt_tok",
                             "yclid",      "twclid", "ttclid", "ref_src", "ref_url", "spm",     "s_cid"}) {
        // The parameter to keep comes first, so the tracker has to be removed together with the &
        // in front of it; a leftover & would make the comparison fail.
        const auto d = ClipDecoder::link(std::string("https://example.com/?keep=1&") + name + "=v");
        ASSERT_TRUE(d) << name;
        EXPECT_EQ(d->copy, "https://example.com/?keep=1") << name;
    }
}

} // namespace
