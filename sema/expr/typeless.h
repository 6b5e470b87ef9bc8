// Typeless digit strings: the digits of binary, octal and hexadecimal
// constants as text, their byte size, and their conversion into multi-word
// binary numbers (1 to 8 words, the most significant word first).  The
// arguments that the folding kernels pass by reference are pointers.
#pragma once
#include <cstdint>

// Bytes a BINARY_LITERAL, OCTAL_LITERAL, HEX_LITERAL, HOLLERITH_LITERAL or
// NAME (a hexadecimal constant without quotes) node occupies.
int32_t SemExpGetTypelessLiteralByteSize(int32_t node);
// Bits the digits of a typeless lexeme need: the lexeme's text and length
// (one character before the digits, a closing delimiter unless
// no_delimiter), bits per digit.  Leading zero digits count.
int32_t SemExpTypelessBitCount(const char* lexeme, int32_t length, int32_t bits_per_digit, int32_t no_delimiter);
// Converts count digits in base 2, 8, 10 or 16 into n words.  Status 0;
// -1 for more than 8 words; 1 when digits were lost (bases 2, 8, 16); 3 when
// a decimal number does not fit (the number is then the largest positive).
void SemExpDigitsToBits(const char* digits, const int32_t* count, const int32_t* n, uint32_t* words,
                        const int32_t* base, int32_t* status);
// Status 0 when the digits (leading zeros skipped) fit width bits, else 1.
void SemExpDigitsFit(const char* digits, const int32_t* count, const int32_t* bits_per_digit, const int32_t* width,
                     int32_t* status);
// word = word * base + carry_in (modulo 2**32), the high part in carry_out;
// status -1 for a base other than 2, 8, 10, 16.
void SemExpDigitStep(uint32_t* word, int32_t base, uint32_t carry_in, uint32_t* carry_out, int32_t* status);
uint32_t SemExpRotateLeft(uint32_t word, int32_t count);
int32_t SemExpDigitValue(char c);
