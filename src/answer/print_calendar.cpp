#include "answer/print_calendar.hpp"

#include <cstdio>
#include <optional>

#include "answer/texts.hpp"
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
    // For é, the octets C3 A9, A9 gives true and the leading C3 gives false.
    return (static_cast<unsigned char>(octet) & 0xC0) == 0x80;
}

// A counter's name as a part of a UID: ASCII letters, digits, '-' and '_' as
// they are, every other byte as ".XX" (a name holds no '.'), so that names
// that differ give UIDs that differ, in characters no reader takes for more.
std::string uidName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            out += c;
        } else {
            char text[4];
            std::snprintf(text, sizeof text, ".%02X", static_cast<unsigned char>(c));
            out += text;
        }
    }
    return out;
}

// The unnamed counter's UID, "20050801-7-years@daywell", and a named one's,
// "20050801-7-years-Alcohol@daywell".
std::string uid(const calendar::DateParts& sobriety, const Milestone& milestone,
                const std::optional<std::string>& name) {
    return icsDate(sobriety) + '-' + std::to_string(milestone.count) + '-' + milestone.unit +
           (name ? "-" + uidName(*name) : "") + "@daywell";
}

// A milestone's event; a named counter's SUMMARY and DESCRIPTION begin with its name.
std::string event(const PrintAnswer& answer, const Milestone& milestone, const std::string& stamp,
                  const std::optional<std::string>& name) {
    const calendar::DateParts after =
        calendar::dateOfDayNumber(calendar::dayNumber(milestone.date) + 1);
    const std::string counter = name ? *name + ": " : "";
    const std::string description =
        counter + "The first day whose span, counted from the sobriety date " +
        calendar::formatDate(answer.sobriety) + " as day 1, reaches " + milestone.name + ".";
    return icsLine("BEGIN:VEVENT") +
           icsLine("UID:" + icsText(uid(answer.sobriety, milestone, name))) +
           icsLine("DTSTAMP:" + stamp) + icsLine("DTSTART;VALUE=DATE:" + icsDate(milestone.date)) +
           icsLine("DTEND;VALUE=DATE:" + icsDate(after)) +
           icsLine("SUMMARY:" + icsText(counter + milestone.name + " sober")) +
           icsLine("DESCRIPTION:" + icsText(description)) + icsLine("TRANSP:TRANSPARENT") +
           icsLine("END:VEVENT");
}

// A counter's events, its milestones up to the tenth anniversary ahead.
std::string events(const PrintAnswer& answer, const std::optional<std::string>& name) {
    const std::string stamp = icsDate(answer.today) + "T000000Z";
    std::string out;
    for (const Milestone& milestone :
         milestonesAhead(answer.sobriety, answer.today, kIcsAnniversaries)) {
        out += event(answer, milestone, stamp, name);
    }
    return out;
}

std::string calendarBegin() {
    return icsLine("BEGIN:VCALENDAR") + icsLine("VERSION:2.0") +
           icsLine("PRODID:-//Daywell//Daywell milestones//EN") + icsLine("CALSCALE:GREGORIAN");
}

}  // namespace

std::string icsText(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const Utf8Character character = readUtf8(text);
        const char c = text.front();
        if (character.length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD in place of a byte that is not UTF-8
            text.remove_prefix(1);
            continue;
        }
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t' || !isControl(character.code) || character.code >= 0x80) {
            out += text.substr(0, character.length);
        }
        text.remove_prefix(character.length);
    }
    return out;
}

std::string icsLine(std::string_view line) {
    std::string out;
    // The first line holds 75 octets; each after it a space and 74 more.
    std::size_t room = kLineOctets;
    while (line.size() > room) {
        std::size_t cut = room;
        // line[cut] would begin the next line, and exists because line.size() > room. With a
        // three-octet character at 73 to 75, cut goes from 75 back to 73.
        while (cut > 0 && continues(line[cut])) {
            --cut;
        }
        if (cut == 0) {  // no sequence start within the room: not UTF-8, cut where it fills
            // A cut of 0 would remove nothing, and the loop would not end.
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
    return calendarBegin() + events(answer, std::nullopt) + icsLine("END:VCALENDAR");
}

std::string allIcsForm(const std::vector<NamedAnswer>& answers) {
    std::string out = calendarBegin();
    for (const NamedAnswer& named : answers) {
        out += events(named.answer, named.name);
    }
    return out + icsLine("END:VCALENDAR");
}

}  // namespace daywell::answer
