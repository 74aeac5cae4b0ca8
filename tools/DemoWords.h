#pragma once

#include <span>
#include <string_view>

// Word lists from which the demo data builds Chinese names and titles with their pinyin.
namespace tools::demowords {

struct Word {
    std::u16string_view hanzi;
    std::string_view pinyin; // lower case, no tone marks
};

std::span<const Word> surnames();
std::span<const Word> givenNameCharacters();

// A title is [prefix] subject suffix, e.g. 现代 物理 导论.
std::span<const Word> titlePrefixes();
std::span<const Word> titleSubjects();
std::span<const Word> titleSuffixes();

std::span<const std::u16string_view> itemRemarks();
std::span<const std::u16string_view> lendNotes();
std::span<const std::u16string_view> returnNotes();

} // namespace tools::demowords
