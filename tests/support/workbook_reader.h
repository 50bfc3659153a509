#pragma once
// Reads a written workbook back with an independent reader (python3's openpyxl, run as a child
// process with an argument vector), so that the tests check the file and not our own model.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/utility/process.h"

namespace workbook_test {

struct Workbook {
    bool read = false;                           // the reader opened the file
    std::vector<std::string> sheets;             // worksheet names, in order
    std::map<std::string, std::string> texts;    // first sheet: cell name -> text
    std::map<std::string, double> numbers;       // first sheet: cell name -> number
    std::map<std::string, std::string> formats;  // first sheet: cell name -> a number's format
    size_t cells() const { return texts.size() + numbers.size(); }
};

inline const char *python(void)
{
    // The distribution's interpreter carries the distribution's openpyxl.
    for (const char *path : {"/usr/bin/python3", "/bin/python3"})
        if (access(path, X_OK) == 0)
            return path;
    return "/usr/bin/python3";
}

inline Workbook read_workbook(const std::string &path)
{
    static const char kScript[] =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "with open(sys.argv[2], 'w', encoding='utf-8') as out:\n"
        "    for ws in wb.worksheets:\n"
        "        out.write('sheet\\t%s\\n' % ws.title)\n"
        "    for row in wb.worksheets[0].iter_rows():\n"
        "        for c in row:\n"
        "            if c.value is None:\n"
        "                continue\n"
        "            if isinstance(c.value, str):\n"
        "                out.write('s\\t%s\\t%s\\n' % (c.coordinate, c.value.replace('\\n', '\\\\n')))\n"
        "            else:\n"
        "                out.write('n\\t%s\\t%r\\t%s\\n' % (c.coordinate, float(c.value), c.number_format))\n";
    Workbook book;
    std::string listing = path + ".cells";
    std::remove(listing.c_str());
    const char *argv[] = {"python3", "-c", kScript, path.c_str(), listing.c_str(), nullptr};
    if (run_program(python(), argv, nullptr, nullptr, 1) != 0)
        return book;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, first, rest;
        std::getline(fields, kind, '\t');
        std::getline(fields, first, '\t');
        std::getline(fields, rest);
        if (kind == "sheet")
            book.sheets.push_back(first);
        else if (kind == "s")
            book.texts[first] = rest;
        else if (kind == "n") {
            std::size_t tab = rest.find('\t');
            book.numbers[first] = std::stod(rest.substr(0, tab));
            book.formats[first] = tab == std::string::npos ? "" : rest.substr(tab + 1);
        }
    }
    std::remove(listing.c_str());
    book.read = true;
    return book;
}

}  // namespace workbook_test
