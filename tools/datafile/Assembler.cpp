/*
 * Turns instruction listings into bytecode words and writes the words of many code entries into a
 * data file. Assemble feeds a listing line by line to an Assembler, which appends words to a
 * CodeDef and notes labels, branches and the variables and functions named; after the last line,
 * Finish fills in the words that depend on labels. WriteBytecode then has the code placed and
 * links the occurrences of a name into a chain through their operand words. Texts become indices
 * of the writer during assembly, so the same writer has to serve both steps.
 */
#include "datafile/Assembler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace datafile {

namespace {


// Variable reference bits.
constexpr uint32_t kRefScopeInWord = 1u << 29;
// Marks a scope written as 100000 or more; Variable takes the 100000 off before storing it.
constexpr uint32_t kRefInstanceScope = 1u << 30;
// Set for a plain name, clear for one written with [].
constexpr uint32_t kRefNoIndex = 1u << 31;

struct Mnemonic {
    const char* name;
    uint32_t opcode;
    int suffixes;  // type suffixes the listing prints for it
};

// Some names hold a dot themselves, such as push.i beside push. Decode tells them apart by the
// number of suffixes that follow, so a wrong number makes a name unreadable or lets it pass for
// another.
constexpr Mnemonic kMnemonics[] = {
    {"popv", 0x05, 2},    {"conv", 0x07, 2},  {"mul", 0x08, 2},     {"div", 0x09, 2},     {"rem", 0x0A, 2},
    {"mod", 0x0B, 2},     {"add", 0x0C, 2},   {"sub", 0x0D, 2},     {"and", 0x0E, 2},     {"or", 0x0F, 2},
    {"xor", 0x10, 2},     {"neg", 0x11, 2},   {"not", 0x12, 2},     {"shl", 0x13, 2},     {"shr", 0x14, 2},
    {"set", 0x15, 2},     {"pop", 0x45, 2},   {"pushv", 0x80, 1},   {"push.i", 0x84, 1},  {"dup", 0x86, 1},
    {"call", 0xD9, 1},    {"ret", 0x9C, 1},   {"exit", 0x9D, 1},    {"popz", 0x9E, 1},    {"b", 0xB6, 0},
    {"bt", 0xB7, 0},      {"bf", 0xB8, 0},    {"pushenv", 0xBA, 0}, {"popenv", 0xBB, 0},  {"push", 0xC0, 1},
    {"push.l", 0xC1, 1},  {"push.g", 0xC2, 1}, {"push.b", 0xC3, 1},
};

// The 0xFF family: both types are 15, which carries no operand.
constexpr uint32_t kBreakWord = 0xFFFF0000u;

// The 0xFF family by name: its selector.
struct Selector {
    const char* name;
    int32_t selector;
};
// The selector fills the low 16 bits of kBreakWord: chkindex, -1, becomes 0xFFFFFFFF and setowner,
// -5, becomes 0xFFFFFFFB.
constexpr Selector kSelectors[] = {
    {"chkindex", -1},  {"pushaf", -2},   {"popaf", -3},    {"pushac", -4},      {"setowner", -5},
    {"isstaticok", -6}, {"setstatic", -7}, {"savearef", -8}, {"restorearef", -9}, {"isnullish", -10},
};

struct Scope {
    const char* name;
    int32_t scope;
};
constexpr Scope kScopes[] = {
    {"self", -1},     {"other", -2},  {"all", -3},    {"noone", -4},  {"global", -5}, {"builtin", -6},
    {"local", -7},    {"localself", -8}, {"stacktop", -9}, {"keyed", -10}, {"outer", -13}, {"never", -14},
    {"arg", -15},     {"static", -16},
};

// The position is the type code: i is 2, v is 5, e is 15. The null places are codes that a listing
// cannot write.
constexpr const char* kTypeSuffixes[16] = {"d", "f", "i", "l", "b", "v", "s", "ds", "~", "u",
                                           nullptr, nullptr, nullptr, nullptr, nullptr, "e"};

// A fault in the listing, which Assemble turns into an AssemblyError. The text lacks the line
// number, except when Label throws it.
class LineError {
public:
    explicit LineError(std::string text) : text(std::move(text)) {}
    std::string text;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    // getline drops an empty last part, so it is put back. "push.i." then fails on its empty
    // suffix and does not pass for "push.i".
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

uint32_t TypeCode(const std::string& suffix) {
    for (uint32_t i = 0; i < 16; ++i) {
        if (kTypeSuffixes[i] && suffix == kTypeSuffixes[i]) return i;
    }
    throw LineError("unknown type suffix ." + suffix);
}

// Base 0 takes 0x10 as 16 and 010 as 8. The whole token has to be used up; an empty one needs its
// own test, as strtoll also ends at its terminator.
int64_t Integer(const std::string& token) {
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 0);
    if (token.empty() || *end) throw LineError("not a number: " + token);
    return value;
}

double Real(const std::string& token) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (token.empty() || *end) throw LineError("not a number: " + token);
    return value;
}

// The tokens of a line: words, and quoted texts kept whole with their quotes.
std::vector<std::string> Tokens(const std::string& line) {
    // A quote opens a text at the start of a token, and the text runs to the next quote, with no
    // escapes. A ; inside it is kept, while one outside ends the line.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
        } else if (line[i] == ';') {
            break;
        } else if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw LineError("unterminated text");
            // The quotes stay on so that push.s can tell a text from a bare word.
            tokens.push_back(line.substr(i, close - i + 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';') ++end;
            tokens.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

// Builds one CodeDef. Lines must come in source order and Finish after the last of them, because
// the number of words so far serves as the current address for labels, positions and references.
class Assembler {
public:
    Assembler(DataFileWriter& writer, CodeDef& code) : writer_(writer), code_(code) {}

    void Line(const std::string& line) {
        std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) return;
        // A label stands alone on its line and names the byte offset of whatever comes next; after
        // the last instruction it gives the length of the code.
        if (tokens[0].back() == ':' && tokens.size() == 1) {
            const std::string label = tokens[0].substr(0, tokens[0].size() - 1);
            if (labels_.count(label)) throw LineError("label " + label + " is already defined");
            labels_[label] = uint32_t(code_.words.size() * 4);
            return;
        }
        if (tokens[0] == ".pos") {
            if (tokens.size() != 2) throw LineError(".pos takes one source position");
            // Words are only ever added, so offsets never go down, and a look at the last entry is
            // enough to find one for the same instruction.
            const int32_t offset = int32_t(code_.words.size() * 4);
            const int32_t position = int32_t(Integer(tokens[1]));
            // A later position for the same instruction replaces the earlier one.
            if (!code_.debugEntries.empty() && code_.debugEntries.back().first == offset)
                code_.debugEntries.back().second = position;
            else
                code_.debugEntries.push_back({offset, position});
            return;
        }
        if (tokens[0] == ".word") {
            if (tokens.size() != 2) throw LineError(".word takes one value");
            // The value goes in as it stands, with no label or reference noted for it.
            code_.words.push_back(uint32_t(Integer(tokens[1])));
            return;
        }
        for (const Selector& selector : kSelectors) {
            if (tokens[0] == selector.name) {
                Expect(tokens, 1);
                Emit(kBreakWord | uint16_t(selector.selector));
                return;
            }
        }
        if (tokens[0] == "break") {
            Expect(tokens, 2);
            // Takes the selector as a number: break -5 gives the same word as setowner.
            Emit(kBreakWord | uint16_t(int16_t(Integer(tokens[1]))));
            return;
        }
        Instruction(tokens);
    }

    void Finish() {
        for (const Fixup& fixup : branches_) {
            // The distance counts words from the branch itself: a branch at word 6 to a label at
            // byte 16 gives (16 - 24) / 4 = -2, kept in 23 bits as 0x7ffffe. Instruction left
            // those bits zero, so the distance can be or-ed in.
            const int64_t words = (int64_t(Label(fixup)) - int64_t(fixup.word) * 4) / 4;
            code_.words[fixup.word] |= uint32_t(words) & 0x7fffffu;
        }
        // Here the label's byte offset is stored whole, in place of the 0 that Push left.
        for (const Fixup& fixup : offsets_) code_.words[fixup.word] = Label(fixup);
    }

    const std::map<std::string, uint32_t>& Labels() const { return labels_; }
    // Assemble raises this before each line. Fixups copy it, so that a missing label is reported
    // at the line that used it.
    int line = 0;

private:
    // A word that waits for a label. The index in word is that of the instruction itself in
    // branches_, but of the operand after it in offsets_.
    struct Fixup {
        uint32_t word;
        std::string label;
        int line;
    };

    uint32_t Label(const Fixup& fixup) const {
        const auto found = labels_.find(fixup.label);
        if (found == labels_.end()) throw LineError("line " + std::to_string(fixup.line) + ": no label " + fixup.label);
        return found->second;
    }

    // The count includes the instruction's own name, hence the 1 taken off in the message.
    static void Expect(const std::vector<std::string>& tokens, size_t count) {
        if (tokens.size() != count) throw LineError(tokens[0] + " takes " + std::to_string(count - 1) + " operand(s)");
    }

    // Returns the index of the new word, which a branch keeps for its fixup.
    uint32_t Emit(uint32_t word) {
        code_.words.push_back(word);
        return uint32_t(code_.words.size() - 1);
    }

    // The opcode and type codes of "name.t1.t2".
    void Decode(const std::string& text, uint32_t* opcode, uint32_t* type1, uint32_t* type2) {
        const std::vector<std::string> parts = Split(text, '.');
        // The name with a dot is tried first. "push.i.e" is push.i with one suffix, opcode 0x84.
        // "push.i" leaves that name no suffix, so the second round reads it as push with type i,
        // opcode 0xC0.
        for (int split = 2; split >= 1; --split) {
            if (int(parts.size()) < split) continue;
            std::string name = parts[0];
            if (split == 2) name += "." + parts[1];
            for (const Mnemonic& mnemonic : kMnemonics) {
                if (name != mnemonic.name || int(parts.size()) - split != mnemonic.suffixes) continue;
                *opcode = mnemonic.opcode;
                *type1 = mnemonic.suffixes >= 1 ? TypeCode(parts[size_t(split)]) : 0;
                *type2 = mnemonic.suffixes == 2 ? TypeCode(parts[size_t(split) + 1]) : 0;
                return;
            }
        }
        throw LineError("unknown instruction " + text);
    }

    // scope.name or scope.name[]: the reference bits beside the id, and the word's scope field.
    uint32_t Variable(const std::string& token, uint32_t* wordScope) {
        // self.x gives the reference 0xA0000000 and the scope field 0xFFFF; self.x[] gives
        // 0x20000000 with the same scope field.
        std::string text = token;
        uint32_t reference = kRefNoIndex;
        if (text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0) {
            reference = 0;
            text.resize(text.size() - 2);
        }
        // The first dot divides scope from name, so the name may hold further dots.
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) throw LineError("not a variable: " + token);
        const std::string scopeText = text.substr(0, dot);
        const std::string name = text.substr(dot + 1);
        int32_t scope = 0;
        bool found = false;
        for (const Scope& s : kScopes) {
            if (scopeText == s.name) {
                scope = s.scope;
                found = true;
            }
        }
        // This scope leaves the word's field 0 and kRefScopeInWord clear, which sets it apart from
        // a scope numbered 0.
        if (scopeText == "stack") {
            *wordScope = 0;
        } else {
            if (!found) scope = int32_t(Integer(scopeText));
            // 100005.x stores 5 and sets the instance bit. The range is tested after the
            // subtraction, so 132767 is the highest number accepted.
            if (scope >= 100000) {
                reference |= kRefInstanceScope;
                scope -= 100000;
            }
            if (scope < -32768 || scope > 32767) throw LineError("scope out of range: " + scopeText);
            reference |= kRefScopeInWord;
            *wordScope = uint16_t(int16_t(scope));
        }
        // The index noted is that of the instruction, which is not emitted yet. Callers have to
        // call Variable, then Emit, then append the reference; in another order the chain would be
        // written over the wrong word.
        code_.variables.push_back({name, uint32_t(code_.words.size())});
        return reference;
    }

    void Instruction(const std::vector<std::string>& tokens) {
        uint32_t opcode = 0, type1 = 0, type2 = 0;
        Decode(tokens[0], &opcode, &type1, &type2);
        // conv.i.v has opcode 0x07, type1 2 and type2 5, which makes 0x07520000. The low 16 bits
        // stay free for a scope or a small operand.
        uint32_t word = (opcode << 24) | (type2 << 20) | (type1 << 16);
        const bool branch = (opcode >= 0xB6 && opcode <= 0xB8) || opcode == 0xBA || opcode == 0xBB;
        if (branch) {
            Expect(tokens, 2);
            // The label may stand further down, so the distance stays 0 until Finish.
            branches_.push_back({Emit(word), tokens[1], line});
            return;
        }
        switch (opcode) {
        case 0xC0:
            Push(tokens, word, type1);
            return;
        case 0x84:
            Expect(tokens, 2);
            // The value is part of the instruction word: push.i.e -1 ends in 0xFFFF, and no
            // operand word follows.
            Emit(word | uint16_t(int16_t(Integer(tokens[1]))));
            return;
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0x45: {
            if (opcode == 0x45 && type1 == 15) {
                // The swap form: no operand follows (type 15 has none); two signed byte counts.
                Expect(tokens, 3);
                // pop.e.v 5 6 puts 5 in the lowest byte and 6 in the one above, so the low half is
                // 0x0605.
                Emit(word | (uint32_t(uint8_t(Integer(tokens[2]))) << 8) | uint8_t(Integer(tokens[1])));
                return;
            }
            Expect(tokens, 2);
            uint32_t scope = 0;
            const uint32_t reference = Variable(tokens[1], &scope);
            Emit(word | scope);
            code_.words.push_back(reference);
            return;
        }
        case 0x05:
        case 0x80:
            Expect(tokens, 2);
            Emit(word | uint16_t(int16_t(Integer(tokens[1]))));
            return;
        case 0x86:
            if (tokens.size() == 4 && tokens[1] == "swap") {
                // Bit 15 marks the swap form: dup.v swap 2 3 gives 0x8000 + (3 << 11) + 2 = 0x9802
                // in the low half.
                Emit(word | 0x8000u | ((uint32_t(Integer(tokens[3])) & 0xf) << 11) | (uint32_t(Integer(tokens[2])) & 0x7ff));
                return;
            }
            Expect(tokens, 2);
            // Cut to 15 bits so that a large count cannot set the bit of the swap form.
            Emit(word | (uint32_t(Integer(tokens[1])) & 0x7fff));
            return;
        case 0xD9: {
            Expect(tokens, 3);
            if (tokens[1].empty() || tokens[1][0] != '$') throw LineError("a call names its function as $name");
            // Noted before Emit, as in Variable, so that the index is the instruction's. The 0
            // appended after it is the place where LayChains writes the distance to the next call
            // of that name.
            code_.functions.push_back({tokens[1].substr(1), uint32_t(code_.words.size())});
            Emit(word | uint16_t(Integer(tokens[2])));
            code_.words.push_back(0);
            return;
        }
        case 0x15:
            Expect(tokens, 2);
            // The operand sits in bits 8 to 15: set.i.v 3 has 0x0300 as its low half.
            Emit(word | ((uint32_t(Integer(tokens[1])) & 0xff) << 8));
            return;
        default:
            Expect(tokens, 1);
            Emit(word);
            return;
        }
    }

    // The type decides where the operand goes: type 15 packs it into the instruction word, type 5
    // names a variable, and the others put one or two words after the instruction.
    void Push(const std::vector<std::string>& tokens, uint32_t word, uint32_t type) {
        Expect(tokens, 2);
        const std::string& operand = tokens[1];
        if (type == 15) {
            Emit(word | uint16_t(int16_t(Integer(operand))));
            return;
        }
        if (type == 5) {
            uint32_t scope = 0;
            const uint32_t reference = Variable(operand, &scope);
            Emit(word | scope);
            code_.words.push_back(reference);
            return;
        }
        Emit(word);
        switch (type) {
        case 0: {
            const double value = Real(operand);
            uint64_t bits;
            std::memcpy(&bits, &value, 8);
            // The low word goes first: 1.0 has the bits 0x3FF0000000000000 and is written as 0,
            // then 0x3FF00000.
            code_.words.push_back(uint32_t(bits));
            code_.words.push_back(uint32_t(bits >> 32));
            return;
        }
        case 1: {
            const float value = float(Real(operand));
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            code_.words.push_back(bits);
            return;
        }
        case 2:
            // "@label" is the label's byte offset, as try blocks name their targets.
            if (operand.size() > 1 && operand[0] == '@') {
                // The instruction is already emitted, unlike in Variable, so the size is now the
                // index of the operand word pushed next.
                offsets_.push_back({uint32_t(code_.words.size()), operand.substr(1), line});
                code_.words.push_back(0);
                return;
            }
            code_.words.push_back(uint32_t(int32_t(Integer(operand))));
            return;
        case 3: {
            const auto value = uint64_t(Integer(operand));
            code_.words.push_back(uint32_t(value));
            code_.words.push_back(uint32_t(value >> 32));
            return;
        }
        case 4:
            code_.words.push_back(operand == "true" ? 1 : operand == "false" ? 0 : uint32_t(Integer(operand)));
            return;
        case 6:
            if (operand.size() < 2 || operand.front() != '"') throw LineError("push.s takes a quoted text");
            // The operand word holds the writer's index for the text without its quotes, not the
            // text itself.
            code_.words.push_back(uint32_t(writer_.StringIndex(operand.substr(1, operand.size() - 2))));
            return;
        default:
            code_.words.push_back(uint32_t(Integer(operand)));
            return;
        }
    }

    DataFileWriter& writer_;
    CodeDef& code_;
    std::map<std::string, uint32_t> labels_;
    std::vector<Fixup> branches_;
    std::vector<Fixup> offsets_;
};

// A name's occurrences, each by its chunk position, in code order.
using Occurrences = std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>;  // (position, word)

// Lays the chains: each occurrence's chain word holds the distance to the next occurrence.
std::vector<ReferenceDef> LayChains(DataFileWriter& writer, const Ref& anyStart, const Occurrences& occurrences,
                                    bool variables, uint8_t formatVersion) {
    // Positions from all code entries are written through this one chunk, so the entries must all
    // lie in it.
    Chunk& chunk = writer.Get(anyStart.chunk);
    const bool current = formatVersion >= 15;
    // Variable chains read the operand after the instruction; function chains the operand itself
    // from version 15, the operand after the instruction before.
    const uint32_t addressOffset = !variables && current ? 4 : 0;
    // A variable's operand shares its word with the reference bits. The distance gets the low 28
    // bits from version 15 and 29 before; bits 29 to 31, which Variable sets, lie above both
    // masks.
    const uint32_t distanceMask = variables ? (current ? 0x0fffffffu : 0x1fffffffu) : 0xffffffffu;
    std::vector<ReferenceDef> records;
    for (const auto& [name, places] : occurrences) {
        for (size_t i = 0; i < places.size(); ++i) {
            // Instructions at 100, 120 and 160 give 20, 40 and 0, where 0 ends the chain. The
            // subtraction is unsigned, so the places have to be in rising order.
            const uint32_t distance = i + 1 < places.size() ? places[i + 1].first - places[i].first : 0;
            const uint32_t word = places[i].second;
            // The chain word follows the instruction, hence the 4. With a distance of 20, the
            // 0xA0000000 of self.x becomes 0xA0000014.
            chunk.SetU32(places[i].first + 4, variables ? (word & ~distanceMask) | (distance & distanceMask) : distance);
        }
        // The records come out in the order of the names, as the map is sorted. A name enters the
        // map along with its first occurrence, so front() exists.
        records.push_back({name, uint32_t(places.size()), Ref{anyStart.chunk, places.front().first + addressOffset}});
    }
    return records;
}

}  // namespace

// Stops at the first bad line with an AssemblyError. The labels pointer may be null, and it is
// filled only after the whole listing has been accepted.
CodeDef Assemble(DataFileWriter& writer, const std::string& name, const std::string& source,
                 std::map<std::string, uint32_t>* labels) {
    CodeDef code;
    code.name = name;
    Assembler assembler(writer, code);
    for (const std::string& line : Split(source, '\n')) {
        ++assembler.line;
        try {
            assembler.Line(line);
        } catch (const LineError& error) {
            throw AssemblyError("line " + std::to_string(assembler.line) + ": " + error.text);
        }
    }
    try {
        assembler.Finish();
    } catch (const LineError& error) {
        // Label has already put the right number into the text; assembler.line now stands at the
        // last line of the listing.
        throw AssemblyError(error.text);
    }
    if (labels) *labels = assembler.Labels();
    return code;
}

void WriteBytecode(DataFileWriter& writer, const std::vector<CodeDef>& code, const VariableCounts& counts,
                   uint8_t formatVersion) {
    // The code has to be placed first: the chains need final positions, and LayChains overwrites
    // operand words already in the chunk.
    const std::vector<Ref> starts = WriteCode(writer, code, formatVersion);
    Occurrences variables, functions;
    for (size_t i = 0; i < code.size(); ++i) {
        // From version 15 an entry whose sharesEntry is 0 or more adds no occurrences of its own;
        // for lower versions the field is ignored here.
        if (formatVersion >= 15 && code[i].sharesEntry >= 0) continue;
        const uint32_t start = starts[i].position;
        // The word after the instruction carries the reference bits that LayChains keeps. In an
        // entry that starts at 200, a reference at word 3 lies at 212 and its operand at 216.
        for (const CodeReference& reference : code[i].variables)
            variables[reference.name].push_back({start + reference.word * 4, code[i].words[reference.word + 1]});
        // A function's operand has no bits to keep, as the distance fills the whole word, so 0 is
        // passed.
        for (const CodeReference& reference : code[i].functions)
            functions[reference.name].push_back({start + reference.word * 4, 0});
    }
    const Ref anyStart = starts.empty() ? Ref{} : starts.front();
    std::vector<ReferenceDef> variableRecords, functionRecords;
    // Without code there is no chunk to patch; both lists stay empty but are still handed to the
    // writers below.
    if (!starts.empty()) {
        variableRecords = LayChains(writer, anyStart, variables, true, formatVersion);
        functionRecords = LayChains(writer, anyStart, functions, false, formatVersion);
    }
    WriteVariables(writer, variableRecords, counts.globals, counts.instances, counts.maxLocals, formatVersion);
    WriteFunctions(writer, functionRecords, formatVersion);
}

}  // namespace datafile
