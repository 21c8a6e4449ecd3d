#include "answer/print_calendar.hpp"

#include <cstdio>

#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"

namespace daywell::answer {

namespace {

constexpr std::size_t kLineOctets = 75;

// A DATE value: "20050801".
std::string icsDate(const calendar::DateParts& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

// Whether an octet continues a UTF-8 sequence (10xxxxxx).
bool continues(char octet) {
    return (static_cast<unsigned char>(octet) & 0xC0) == 0x80;
}

std::string uid(const calendar::DateParts& sobriety, const Milestone& milestone) {
    return icsDate(sobriety) + '-' + std::to_string(milestone.count) + '-' + milestone.unit +
           "@daywell";
}

std::string event(const PrintAnswer& answer, const Milestone& milestone, const std::string& stamp) {
    const calendar::DateParts after =
        calendar::dateOfDayNumber(calendar::dayNumber(milestone.date) + 1);
    const std::string description = "The first day whose span, counted from the sobriety date " +
                                    calendar::formatDate(answer.sobriety) + " as day 1, reaches " +
                                    milestone.name + ".";
    return icsLine("BEGIN:VEVENT") + icsLine("UID:" + uid(answer.sobriety, milestone)) +
           icsLine("DTSTAMP:" + stamp) + icsLine("DTSTART;VALUE=DATE:" + icsDate(milestone.date)) +
           icsLine("DTEND;VALUE=DATE:" + icsDate(after)) +
           icsLine("SUMMARY:" + icsText(milestone.name + " sober")) +
           icsLine("DESCRIPTION:" + icsText(description)) + icsLine("TRANSP:TRANSPARENT") +
           icsLine("END:VEVENT");
}

}  // namespace

std::string icsText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
            case ';':
            case ',':
                out += '\\';
                out += c;
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string icsLine(std::string_view line) {
    std::string out;
    // The first line holds 75 octets; each after it a space and 74 more.
    std::size_t room = kLineOctets;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && continues(line[cut])) {
            --cut;
        }
        if (cut == 0) {  // no sequence start within the room: not UTF-8, cut where it fills
            cut = room;
        }
        out += line.substr(0, cut);
        out += "\r\n ";
        line.remove_prefix(cut);
        room = kLineOctets - 1;
    }
    out += line;
    out += "\r\n";
    return out;
}

std::string icsForm(const PrintAnswer& answer) {
    const std::string stamp = icsDate(answer.today) + "T000000Z";
    std::string out = icsLine("BEGIN:VCALENDAR") + icsLine("VERSION:2.0") +
                      icsLine("PRODID:-//Daywell//Daywell milestones//EN") +
                      icsLine("CALSCALE:GREGORIAN");
    for (const Milestone& milestone :
         milestonesAhead(answer.sobriety, answer.today, kIcsAnniversaries)) {
        out += event(answer, milestone, stamp);
    }
    return out + icsLine("END:VCALENDAR");
}

}  // namespace daywell::answer

namespace daywell::answer {

std::string allIcsForm(const std::vector<NamedAnswer>& answers) {
    (void)answers;
    return {};
}

}  // namespace daywell::answer
