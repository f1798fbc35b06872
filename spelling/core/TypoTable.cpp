/*
 * Keeps the built-in misspellings and their corrections in a constant table and hands it out as a
 * view, without copying or allocating anything.
 */
#include "TypoTable.h"

namespace quillery {

namespace {

// Misspellings that are never words of their own, so replacing them as they
// are typed cannot spoil a correct text.
constexpr std::pair<const char*, const char*> Typos[] = {
    {"abscence", "absence"},
    {"accomodate", "accommodate"},
    {"acheive", "achieve"},
    {"acheived", "achieved"},
    {"adn", "and"},
    {"agian", "again"},
    {"alot", "a lot"},
    {"arguement", "argument"},
    {"becuase", "because"},
    {"begining", "beginning"},
    {"beleive", "believe"},
    {"commitee", "committee"},
    {"definately", "definitely"},
    {"enviroment", "environment"},
    {"equiptment", "equipment"},
    {"existance", "existence"},
    {"foward", "forward"},
    {"freind", "friend"},
    {"goverment", "government"},
    {"hte", "the"},
    {"managment", "management"},
    {"neccessary", "necessary"},
    {"occured", "occurred"},
    {"occurence", "occurrence"},
    {"recieve", "receive"},
    {"recieved", "received"},
    {"responsability", "responsibility"},
    {"seperate", "separate"},
    {"succesful", "successful"},
    {"taht", "that"},
    {"teh", "the"},
    {"thier", "their"},
    {"tommorow", "tomorrow"},
    {"tomorow", "tomorrow"},
    {"truely", "truly"},
    {"untill", "until"},
    {"waht", "what"},
    {"wich", "which"},
    {"wierd", "weird"},
    {"yuo", "you"},
};

} // namespace

std::span<const std::pair<const char*, const char*>> builtInTypos()
{
    // The span points into a table with static storage, so it and the strings stay valid until the
    // program ends, and callers need not copy them. A correction may hold a space ("alot" gives "a
    // lot"), so it cannot be treated as a single word. Each misspelling has one row, and inflected
    // forms have their own, as recieve and recieved do.
    return Typos;
}

} // namespace quillery
