// Contract metadata: a hidden static in the contractmetav0 section.
contractmeta!(key = "description", val = "a counter");
