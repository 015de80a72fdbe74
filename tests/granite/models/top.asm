#UGC:2 ASSEMBLY
{
  "format": 1,
  "name": "TOP",
  "components": [
    {"name": "BRACKET", "fileName": "bracket.prt"},
    {"name": "BOLT", "fileName": "bolt.prt"},
    {"name": "WASHER", "fileName": "washer.prt", "state": 5}
  ],
  "tracker": [{"names": ["BRACKET"], "state": 3}]
}
