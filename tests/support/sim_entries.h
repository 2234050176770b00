#pragma once

// Entries as a real SIM or phone lists them (AT+CMGL in PDU mode), put
// together field by field: service centre +447700900000, time stamps
// 2026-03-14 09:26:53 +01:00 unless said otherwise.

#include <QString>

namespace SimEntries {

// SMS-DELIVER from +447700900123, GSM 7-bit: "Price list please".
inline const QString Text = QStringLiteral(
    "0791447700090000040C914477000910320000623041906235401150797A5C06B1D3733A08CE2E87E765");

// A WAP push from +447700900124: 8-bit data, UDH ports 2948 <- 9200, WSP
// push of a Service Indication (application/vnd.wap.sic) whose href is
// "http://www." "example" ".com/" "offer" and whose text holds "http".
inline const QString WapPush = QStringLiteral(
    "0791447700090000440C91447700091042000462304190623540370605040B8423F0010601AE02056A0045C60D036578616D706C65"
    "0085036F66666572000701034E6577206F666665722068747470000101");

// An MMS notification from +447700900127 in two parts (ports 2948 <- 9200,
// concatenation reference 7): WSP push, application/vnd.wap.mms-message,
// content location "http://mms.example.net/m/abc".
inline const QString MmsPart1 = QStringLiteral(
    "0791447700090000440C91447700091072000462304190623540370B05040B8423F00003070201000603BEAF848C829854313233008D"
    "908919802B3434373730303930303435362F545950453D504C4D4E00");
inline const QString MmsPart2 = QStringLiteral(
    "0791447700090000440C91447700091072000462304190623540370B05040B8423F000030702028A808E020B05880581030151808368"
    "7474703A2F2F6D6D732E6578616D706C652E6E65742F6D2F61626300");

// SMS-STATUS-REPORT: message reference 42 to +447700900123 delivered
// (TP-ST 0) at 09:27:52.
inline const QString StatusReport = QStringLiteral(
    "0791447700090000062A0C91447700091032623041906235406230419072254000");

// SMS-SUBMIT a phone keeps (STO SENT): to +447700900125, relative validity,
// "See you at 8 http"; no service centre of its own.
inline const QString StoredSubmit = QStringLiteral("0011000C914477000910520000AA11D37219947FD741613A080742D3E970");

// SMS-DELIVER from the name "Megafon" (type of number 5, alphanumeric):
// "Your balance is low, top up at http://o2.example".
inline const QString FromName = QStringLiteral(
    "0791447700090000040DD0CDF2396C7EBB0100006230419062354030D9775D0E1287D961F7B80C4ACF41ECF79D05A2BFE1A03A1C14A683"
    "D0743A5CF77ABD65AE323EDC86B3CB");

// Text cut short: its user data length says 17 septets, 10 octets hold
// fewer.
inline const QString CutShort = QStringLiteral(
    "0791447700090000040C914477000910320000623041906235401150797A5C06B1D3733A08");

// A blanked entry: thirty zero octets.
inline const QString Zeros = QStringLiteral("000000000000000000000000000000000000000000000000000000000000");

// A message of two parts from +447700900126 (8-bit concatenation reference
// 0x42): "Please send me the pri" at 09:26:53 and "ce list for May" at
// 09:40:01.
inline const QString LongPart1 = QStringLiteral(
    "0791447700090000440C914477000910620000623041906235401D050003420201A0EC72785E06CDCB6E32A85D06D1D165105C9E06");
inline const QString LongPart2 = QStringLiteral(
    "0791447700090000440C9144770009106200006230419004104016050003420202C665103B3DA783CC6F39A819CE03");

// The header a phone lists before an entry's PDU.
inline QString Header(int index, int stat, const QString& pdu)
{
    const int smscOctets = pdu.left(2).toInt(nullptr, 16);
    return QStringLiteral("+CMGL: %1,%2,,%3").arg(index).arg(stat).arg(pdu.size() / 2 - 1 - smscOctets);
}

} // namespace SimEntries
