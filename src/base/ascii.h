// SPDX-License-Identifier: MIT
// ASCII letter case: the only letter case that DOS names and their host
// lookup know; bytes from 0x80 up have none.
#ifndef BRINDLEX_BASE_ASCII_H_
#define BRINDLEX_BASE_ASCII_H_

namespace brindlex {

// A letter a to z as its capital; every other byte unchanged.
constexpr char Capital(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace brindlex

#endif  // BRINDLEX_BASE_ASCII_H_
