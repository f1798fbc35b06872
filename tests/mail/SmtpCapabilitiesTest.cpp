/*
 * Feeds hand-written EHLO reply lines to the parser and checks which keywords and authentication
 * mechanisms it then reports. The first test reads one realistic reply; the second runs a table of
 * short, empty or misleading lines, none of which may offer STARTTLS or PLAIN.
 */
#include "SmtpCapabilities.h"

#include <gtest/gtest.h>

using namespace quillery;

TEST(SmtpCapabilities, ExtensionsAndMechanismsComeFromTheLinesAfterTheFirst)
{
    // The reply mixes upper and lower case and spreads its mechanisms over two AUTH lines, so the
    // lookups below need both a comparison that ignores case and a merge of the lines.
    const SmtpCapabilities offered({"250-mail.harnock.example Hello [127.0.0.1]",
                                    "250-SIZE 52428800", "250-8BITMIME", "250-starttls",
                                    "250-AUTH login Plain", "250-AUTH=CRAM-MD5", "250 HELP"});
    EXPECT_TRUE(offered.offers("STARTTLS"));
    EXPECT_TRUE(offered.offers("size"));
    EXPECT_TRUE(offered.offers("HELP"));
    EXPECT_TRUE(offered.offers("AUTH"));
    EXPECT_FALSE(offered.offers("PIPELINING"));
    EXPECT_FALSE(offered.offers("52428800")) << "a parameter is no keyword";
    EXPECT_FALSE(offered.offers("mail.harnock.example")) << "the greeting offers nothing";
    EXPECT_TRUE(offered.offersAuthentication("PLAIN"));
    EXPECT_TRUE(offered.offersAuthentication("login"));
    EXPECT_TRUE(offered.offersAuthentication("CRAM-MD5")) << "the older AUTH= form";
    EXPECT_FALSE(offered.offersAuthentication("XOAUTH2"));
}

TEST(SmtpCapabilities, AGreetingAloneOrOddLinesOfferNothingTheyDoNotName)
{
    const struct {
        const char* name;
        QByteArrayList lines;
    } cases[] = {
        {"no lines", {}},
        {"the greeting only", {"250 mail.harnock.example STARTTLS AUTH PLAIN"}},
        {"short and empty lines", {"250-x", "250", "", "25", "250-   ", "250 \t"}},
        {"AUTH without mechanisms", {"250-x", "250-AUTH", "250 AUTH="}},
        {"a keyword glued to another", {"250-x", "250 STARTTLSAUTH PLAIN"}},
    };
    for (const auto& c : cases) {
        const SmtpCapabilities offered(c.lines);
        EXPECT_FALSE(offered.offers("STARTTLS")) << c.name;
        EXPECT_FALSE(offered.offersAuthentication("PLAIN")) << c.name;
        // An empty name must not match the nothing that follows "AUTH" or "AUTH=" in the case
        // without mechanisms.
        EXPECT_FALSE(offered.offersAuthentication("")) << c.name;
    }
}
