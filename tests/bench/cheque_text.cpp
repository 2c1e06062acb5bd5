/*
 * Builds the benchmark document: a fixed prolog and root tag, numbered Cheque records until the
 * requested length is reached, then the closing root tag.
 */
#include "tests/bench/cheque_text.h"

namespace bench {

std::u16string ChequeText(std::size_t approxChars) {
    std::u16string text = u"<?xml version=\"1.0\"?>\r\n<Cheques bank=\"Caf\u00e9 Cr\u00e9dit\">\r\n";
    unsigned serial = 1;
    // Only whole records are added, so the text can exceed approxChars by one record plus the
    // closing tag.
    while (text.size() < approxChars) {
        const std::u16string n = [](unsigned v) {
            std::u16string s;
            do s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10)); while (v /= 10);
            return s;
        }(serial);
        text += u"  <Cheque No=\"" + n + u"\"><Payee>Ren\u00e9e M\u00fcller &amp; Fils</Payee><Amount cur=\"EUR\">" +
                n + u".50</Amount><Memo>Invoice " + n + u" \u2013 \u20ac paid</Memo></Cheque>\r\n";
        ++serial;
    }
    text += u"</Cheques>";
    return text;
}

}  // namespace bench
