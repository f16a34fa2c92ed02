// report template engine
