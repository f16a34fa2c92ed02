// merge of page results
