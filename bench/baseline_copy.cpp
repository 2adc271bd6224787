// The comparison program for the large-line benchmarks: what a straightforward program does with
// one line of text, and no more. It reads the whole first line of standard input into a string and
// writes it back with a line feed. Synchronisation with C stdio is switched off, as a program that
// cares about speed would do.

#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    if (!std::getline(std::cin, line)) return 1;
    std::cout << line << '\n';
    return std::cout.flush() ? 0 : 1;
}
