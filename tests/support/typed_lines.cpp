#include "support/typed_lines.h"

namespace orvanel::testing {

const std::vector<TypedLine> kTypedLines = {
    // Apostrophes, quotes and primes as phones and word processors type
    // them. Single quotes become the ASCII quote, so 'single' reads as it
    // does typed on a plain keyboard: the quote is a word letter.
    {"I’m fine", "i'm fine", {}},
    {"rock ʼnʼ roll", "rock 'n' roll", {}},
    {"don´t", "don't", {}},
    {"‘single’ quotes", "'single' quotes", {}},
    {"“Hello” she said", "hello she said", {}},
    {"she said “hello”", "she said hello", {}},
    {"a “quoted” word", "a quoted word", {}},
    {"he said:“no”.", "he said : no.", {}},
    {"„Guten Tag“", "guten tag", {}},
    {"5′11″ tall", "5'11 tall", {}},
    // Dashes join only letters and digits; elsewhere they separate, as the
    // minus sign before a number does.
    {"well—maybe", "well-maybe", {}},
    {"well — maybe", "well maybe", {}},
    {" – ", "", {}},
    {"pages 10–20", "pages 10-20", {}},
    {"−5 degrees", "5 degrees", {}},
    {"3−2", "3-2", {}},
    // The ellipsis is three full stops, each a token of its own.
    {"wait…", "wait...", {}},
    // Compatibility forms and invisible characters.
    {"ＡＢＣ１２３", "abc123", {}},
    {"ﬁne ﬂour", "fine flour", {}},
    {"no\u00A0break, narrow\u202Fone\u3000wide",
     "no break , narrow one wide",
     {}},
    {"zero\u200Bwidth", "zero width", {}},
    {"co\u00ADoperate", "cooperate", {}},
    {"\uFEFFhello", "hello", {}},
    // Latin letters with marks, and the letters of their own.
    {"Café au lait", "cafe au lait", {}},
    {"cafe\u0301 au lait", "cafe au lait", {}},  // e + combining acute
    {"naïve", "naive", {}},
    {"Straße", "strasse", {}},
    {"Grüße aus Köln, schön!", "grusse aus koln , schon!", {}},
    {"Ärger über Öl", "arger uber ol", {}},
    {"İstanbul", "istanbul", {}},
    {"kırmızı", "kirmizi", {}},
    {"Où est la gare? C’est à côté.", "ou est la gare? c'est a cote.", {}},
    {"garçon, crème brûlée, Noël", "garcon , creme brulee , noel", {}},
    {"Łódź", "lodz", {}},
    {"żółć", "zolc", {}},
    {"Ærø", "aero", {}},
    {"Øresund", "oresund", {}},
    {"Åland", "aland", {}},
    {"œuvre", "oeuvre", {}},
    {"þorn, ðað, đi", "thorn , dad , di", {}},
    {"mañana", "manana", {}},
    {"¿Qué tal? ¡Hola!", "que tal? hola!", {}},  // no '?' before the words
    {"Tiếng Việt", "tieng viet", {}},
    {"Đà Nẵng", "da nang", {}},
    // Other scripts, emoji and symbols: left out and named, one piece for
    // each run of them, a modifier or joiner with the emoji it belongs to.
    {"Привет", "", {"Привет"}},
    {"Γειά σου", "", {"Γειά", "σου"}},
    {"你好", "", {"你好"}},
    {"你好。", "", {"你好。"}},
    {"สวัสดีครับ", "", {"สวัสดีครับ"}},
    {"👍🏽", "", {"👍🏽"}},
    {"thanks 👍🏽👍🏽!", "thanks!", {"👍🏽👍🏽"}},
    {"👨‍👩‍👧 family", "family", {"👨‍👩‍👧"}},
    {"Привет world", "world", {"Привет"}},
    {"hello 你好 world", "hello world", {"你好"}},
    {"Café Привет ça va", "cafe ca va", {"Привет"}},
    {"x → y", "x y", {"→"}},
    {"price 5€", "price 5", {"€"}},
    {"©2024 Orvanel", "2024 orvanel", {"©"}},
    // A superscript is no digit of the number before it: 10³ is not 103.
    {"10 m² or 10³", "10 m or 10", {"²", "³"}},
    // Bytes that are not UTF-8: left out and named as they are.
    {"\x80 alone", "alone", {"\x80"}},
    {"caf\xC3", "caf", {"\xC3"}},
    {"caf\xC3 au lait", "caf au lait", {"\xC3"}},
    {"\xE4\xBD"
     "!",
     "!",
     {"\xE4\xBD"}},
    {"Caf\xE9 au lait", "caf au lait", {"\xE9"}},  // Latin-1
    {"x\xFF\xFEy", "x y", {"\xFF\xFE"}},
    {"\xFF", "", {"\xFF"}},
    // ASCII is as the tokenizer reads it.
    {"Hello, World!", "hello , world!", {}},
    {"well-known x+y", "well-known x y", {}},
};

}  // namespace orvanel::testing
