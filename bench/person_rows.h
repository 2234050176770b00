#pragma once

class TestDatabase;

// What the benchmarks of the client lists share: a Person table of made-up
// clients, realistic in size. Every phone begins "+4477009" and every name
// "Client " with six digits, the names in no particular order of the keys
// (so that the name order is real work); twenty groups and five fields
// filled as an operator's would be. One transaction.
void FillPersons(TestDatabase& t, int clients);
