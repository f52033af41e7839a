// One side of the check's fixture: the same class names as probe_b.cpp,
// defined differently, as two libraries of a program might.
struct OneDefinitionProbe {
    virtual ~OneDefinitionProbe() = default;
    virtual int value() const { return 1; }
};

struct OneDefinitionRecord {
    OneDefinitionRecord() : number(1) { }
    int number;
};

int probeA()
{
    OneDefinitionProbe* probe = new OneDefinitionProbe;
    OneDefinitionRecord record;
    const int value = probe->value() + record.number;
    delete probe;
    return value;
}
