#pragma once
// The initials that the Add New User dialog proposes for a full name.

#include <string>
#include <string_view>

// Up to four characters collected from the start of `fullName`: the first
// letter or digit of each word (a space starts a word), every hyphen, and a
// digit or hyphen leaves the word at its start so the next letter or digit is
// taken too. Upper-cased. "Mary-Ann de Vries" gives "M-AD"; "John 2nd Smith"
// gives "J2NS". A character outside ASCII counts as a letter and is kept whole.
std::string DeriveInitials(std::string_view fullName);
