// The other side: a wider class of the same name and one more virtual
// function, a record with one more member.
struct OneDefinitionProbe {
    virtual ~OneDefinitionProbe() = default;
    virtual int value() const { return 2; }
    virtual int other() const { return 3; }
    char wider[24] = {};
};

struct OneDefinitionRecord {
    OneDefinitionRecord() : number(2), more(0.5) { }
    int number;
    double more;
};

int probeB()
{
    OneDefinitionProbe* probe = new OneDefinitionProbe;
    OneDefinitionRecord record;
    const int value = probe->value() + probe->other() + record.number + int(record.more);
    delete probe;
    return value;
}
