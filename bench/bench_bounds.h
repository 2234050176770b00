#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The bounds a benchmark holds its figures to: each check prints its figure
// beside its bound and whether it held; exitCode() is non-zero when one was
// missed, so that a run by hand or by a script sees the miss.
class BenchBounds {
public:
    // A figure that must stay at or under its bound.
    bool atMost(const char* what, double figure, double bound, const char* unit = "")
    {
        return check(what, figure, bound, unit, figure <= bound, "at most");
    }
    // A figure that must reach its bound.
    bool atLeast(const char* what, double figure, double bound, const char* unit = "")
    {
        return check(what, figure, bound, unit, figure >= bound, "at least");
    }
    // A condition without a figure (the work was done, a count is right).
    bool holds(const char* what, bool held)
    {
        std::printf("bound: %-60s %s\n", what, held ? "held" : "MISSED");
        if (!held)
            m_missed.push_back(what);
        return held;
    }

    int exitCode() const
    {
        if (m_missed.empty()) {
            std::printf("every bound held\n");
            return 0;
        }
        std::printf("%zu bound(s) MISSED:", m_missed.size());
        for (const std::string& what : m_missed)
            std::printf(" [%s]", what.c_str());
        std::printf("\n");
        return 1;
    }

private:
    bool check(const char* what, double figure, double bound, const char* unit, bool held, const char* relation)
    {
        std::printf("bound: %-60s %10.2f%s, %s %.2f%s: %s\n", what, figure, unit, relation, bound, unit,
                    held ? "held" : "MISSED");
        if (!held)
            m_missed.push_back(what);
        return held;
    }

    std::vector<std::string> m_missed;
};
