/*
 * Checks that ErrorText() asks the installed lookup once and keeps the answer, so a lookup
 * installed later changes nothing.
 */
#include "app/engine/ErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// One process, one lookup: the text is fixed at first use.
TEST(ErrorText, UsesTheInstalledLookupOnceAndKeepsItsText) {
    int calls = 0;
    SetErrorTextLookup([&calls](std::string_view key, std::string_view comment) {
        ++calls;
        EXPECT_EQ(key, "Error");
        EXPECT_EQ(comment, "calc display for invalid operation result");
        return std::string("Fehler");
    });
    // This has to be the first ErrorText() call in the process, or the text would be fixed before
    // the lookup above is installed.
    EXPECT_EQ(ErrorText(), "Fehler");
    EXPECT_EQ(ErrorText(), "Fehler");
    EXPECT_EQ(calls, 1);

    SetErrorTextLookup([](std::string_view, std::string_view) { return std::string("Erreur"); });
    EXPECT_EQ(ErrorText(), "Fehler");
    SetErrorTextLookup(nullptr);
}

}  // namespace
}  // namespace engine
