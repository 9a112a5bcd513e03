// Window titles made from command texts.
#pragma once
#include <string>

// The title of a window whose caption is a command's text: the mnemonic markers and a trailing
// ellipsis dropped ("&Item Properties..." reads "Item Properties").
std::u16string WindowTitle(const std::u16string& caption);
