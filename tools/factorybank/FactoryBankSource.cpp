/*
 * Turns a text listing of programs and parameter values into a bank image in two steps.
 * parseSource reads and checks the text line by line; buildBankImage then lays the accepted values
 * over a base set and writes each program into its slot. Parsing stops at the first problem with
 * an empty program list and a message naming source and line, so a caller never gets part of a
 * bank. buildBankImage does not check indices itself and relies on parseSource for their range.
 */
#include "tools/factorybank/FactoryBankSource.h"

#include "formats/FxFormat.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace factorybank
{
namespace
{
std::string trim(const std::string& text)
{
    // The carriage return is in the set because getline removes only the line feed, so text with
    // CR LF line ends reads the same.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The number must take up the whole text: "12x" stops early and fails, and a number too large for
// int fails through ec.
bool parseIndex(const std::string& text, int& index)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, index);
    return result.ec == std::errc() && result.ptr == end;
}

// Fixed notation makes "1e-1" stop at the e and fail. from_chars also accepts "nan" and "inf",
// hence isfinite; a NaN would slip through the caller's range test, as both of its comparisons are
// false.
bool parseValue(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Host name -> indices carrying it.
std::map<std::string, std::vector<int>> nameTable(const std::vector<std::string>& names)
{
    std::map<std::string, std::vector<int>> table;
    // Unnamed parameters are left out and can be set only by index. Shared names keep all their
    // indices, so that the parser can list them in its error.
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty())
            table[names[i]].push_back(static_cast<int>(i));
    return table;
}
} // namespace

bool parseSource(const std::string& source, const std::string& sourceName,
                 const std::vector<std::string>& parameterNames, std::vector<Program>& programs,
                 std::string& error)
{
    programs.clear();
    const auto names = nameTable(parameterNames);
    std::istringstream lines(source);
    std::string raw;
    int lineNumber = 0;
    // Returns false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string& what)
    {
        error = sourceName + ":" + std::to_string(lineNumber) + ": " + what;
        programs.clear();
        return false;
    };

    while (std::getline(lines, raw))
    {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;

        // The character after the word must be a blank or the end of the line, so "programs = 0.5"
        // is still read as a parameter line.
        if (line.rfind("program", 0) == 0 && (line.size() == 7 || line[7] == ' ' || line[7] == '\t'))
        {
            // A '#' inside the name stays part of it; trailing comments are cut only from values.
            const std::string name = trim(line.substr(7));
            if (name.empty())
                return fail("program without a name");
            if (name.size() > static_cast<size_t>(kMaxNameLength))
                return fail("program name \"" + name + "\" is " + std::to_string(name.size()) +
                            " characters long; at most " + std::to_string(kMaxNameLength) + " fit");
            if (programs.size() == static_cast<size_t>(fxformat::kPrograms))
                return fail("more than " + std::to_string(fxformat::kPrograms) + " programs");
            programs.push_back(Program{name, {}});
            continue;
        }

        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected \"program <name>\" or \"<parameter> = <value>\", found \"" + line + "\"");
        if (programs.empty())
            return fail("parameter value before the first program");
        const std::string key = trim(line.substr(0, equals));
        std::string valueText = line.substr(equals + 1);
        if (const size_t hash = valueText.find('#'); hash != std::string::npos)
            valueText.resize(hash);
        valueText = trim(valueText);

        int index = -1;
        if (key.empty())
            return fail("missing parameter before '='");
        // A leading digit always means an index, so a host name that starts with a digit cannot be
        // used as a key.
        if (key[0] >= '0' && key[0] <= '9')
        {
            if (!parseIndex(key, index) || index < 0 || index >= fxformat::kParams)
                return fail("parameter index \"" + key + "\" is not in 0.." +
                            std::to_string(fxformat::kParams - 1));
        }
        else
        {
            const auto found = names.find(key);
            if (found == names.end())
                return fail("unknown parameter name \"" + key + "\"");
            if (found->second.size() > 1)
            {
                std::string indices;
                for (int i : found->second)
                    indices += (indices.empty() ? "" : ", ") + std::to_string(i);
                return fail("parameter name \"" + key + "\" is shared by indices " + indices +
                            "; write the index instead");
            }
            index = found->second.front();
        }

        float value = 0;
        if (!parseValue(valueText, value))
            return fail("value \"" + valueText + "\" is not a number");
        if (value < 0.0f || value > 1.0f)
            return fail("value " + valueText + " is outside 0..1");
        Program& program = programs.back();
        // Compares resolved indices, so setting a parameter once by name and once by index also
        // counts as twice.
        for (const auto& [previous, unused] : program.values)
            if (previous == index)
                return fail("parameter " + std::to_string(index) + " is set twice in program \"" +
                            program.name + "\"");
        program.values.emplace_back(index, value);
    }
    // The line number in this message is that of the last line read.
    if (programs.size() != static_cast<size_t>(fxformat::kPrograms))
        return fail(std::to_string(fxformat::kPrograms) + " programs expected, found " +
                    std::to_string(programs.size()));
    return true;
}

std::vector<uint8_t> buildBankImage(const std::vector<Program>& programs, const float* base)
{
    std::vector<uint8_t> image(fxformat::kBankFileSize, 0);
    fxformat::writeBankHeader(image.data());
    std::vector<float> values(fxformat::kParams);
    for (int i = 0; i < fxformat::kPrograms; ++i)
    {
        // Starts again from the base, which must hold kParams floats, so no value carries over
        // from the program before.
        values.assign(base, base + fxformat::kParams);
        char nameArea[fxformat::kNameSize] = {};
        // Slots beyond the given programs still get an image, with the base values and an empty
        // name.
        if (static_cast<size_t>(i) < programs.size())
        {
            const Program& program = programs[static_cast<size_t>(i)];
            for (const auto& [index, value] : program.values)
                values[static_cast<size_t>(index)] = value;
            // std::string::copy adds no terminator; stopping one short of the zeroed area keeps
            // its last byte 0.
            program.name.copy(nameArea, fxformat::kNameSize - 1);
        }
        fxformat::writeProgramImage(fxformat::bankProgramImage(image.data(), i), nameArea, values.data());
    }
    return image;
}
} // namespace factorybank
