typcsz	ver4.20	wid85,60	hei54,00	tblVilmaroN	
typftx	lft1,00	top1,00	wid10,00	hei5,00	ang0	fnmArial	fsp10	fst0	col0	fxs0	datvanlig text
